/*
 * Converts between the system's time formats and the layer's: TimeNow and the *TimeOf functions
 * use seconds since 1970, and Fill copies SYSTEMTIME fields into SystemTime. FILETIME counts
 * 100-nanosecond steps from 1601, so each conversion shifts by kEpochSteps and scales by
 * 10,000,000.
 */
#include "platform/Time.h"

#include "platform/win/WinApi.h"

namespace plat {

namespace {

// 100-nanosecond steps between 1601 and 1970.
constexpr int64_t kEpochSteps = 116444736000000000LL;

void Fill(const SYSTEMTIME& s, SystemTime& t) {
    t.year = s.wYear;
    t.month = s.wMonth;
    t.dayOfWeek = s.wDayOfWeek;
    t.day = s.wDay;
    t.hour = s.wHour;
    t.minute = s.wMinute;
    t.second = s.wSecond;
    t.milliseconds = s.wMilliseconds;
}

bool FileTimeOf(int64_t seconds, FILETIME& ft) {
    // The lower bound is kEpochSteps / 10,000,000, which gives zero steps. At the upper bound the
    // steps come to 9,223,372,036,850,000,000, just under the int64 maximum, so the arithmetic
    // cannot overflow.
    if (seconds < -11644473600LL || seconds > 910692730085LL) return false;
    uint64_t steps = uint64_t(seconds * 10000000LL + kEpochSteps);
    ft.dwLowDateTime = DWORD(steps);
    ft.dwHighDateTime = DWORD(steps >> 32);
    return true;
}

}  // namespace

int64_t TimeNow() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    int64_t steps = int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // Integer division drops the sub-second part.
    return (steps - kEpochSteps) / 10000000LL;
}

void GetLocalTime(SystemTime& t) {
    SYSTEMTIME s;
    ::GetLocalTime(&s);
    Fill(s, t);
}

void GetSystemTime(SystemTime& t) {
    SYSTEMTIME s;
    ::GetSystemTime(&s);
    Fill(s, t);
}

bool UtcTimeOf(int64_t seconds, SystemTime& t) {
    FILETIME ft;
    SYSTEMTIME s;
    if (!FileTimeOf(seconds, ft) || !::FileTimeToSystemTime(&ft, &s)) return false;
    Fill(s, t);
    return true;
}

bool LocalTimeOf(int64_t seconds, SystemTime& t) {
    FILETIME ft;
    SYSTEMTIME utc, local;
    if (!FileTimeOf(seconds, ft) || !::FileTimeToSystemTime(&ft, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return false;
    Fill(local, t);
    return true;
}

uint64_t TickCount64() { return ::GetTickCount64(); }

void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace plat
