/*
 * Sets a file's last-write time, given in seconds since 1970, through SetFileTime on Windows or
 * utimensat elsewhere, and reports whether the call succeeded.
 */
#include "support/FileTimes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/Text.h"
#endif

namespace qntest {

bool SetLastWriteTime(const std::u16string& path, int64_t secondsSince1970) {
#ifdef _WIN32
    HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()),
                                FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // File times count 100 ns from 1601.
    const uint64_t ticks = (uint64_t(secondsSince1970) + 11644473600ull) * 10000000ull;
    // FILETIME takes the tick count split into low and high 32-bit halves; 0 seconds gives
    // 116444736000000000 ticks.
    const FILETIME t{DWORD(ticks), DWORD(ticks >> 32)};
    // The creation time stays as it was; last access and last write both take the new time.
    const bool set = ::SetFileTime(file, nullptr, &t, &t);
    ::CloseHandle(file);
    return set;
#else
    // Access and modification times both become the given second, with zero nanoseconds.
    const timespec times[2] = {{secondsSince1970, 0}, {secondsSince1970, 0}};
    return ::utimensat(AT_FDCWD, plat::Utf16ToUtf8(path).c_str(), times, 0) == 0;
#endif
}

}  // namespace qntest
