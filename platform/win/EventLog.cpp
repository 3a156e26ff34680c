/*
 * Implements the event-log sink over the system's event log API, and RealEventLog hands out the
 * same single static instance on every call. Each call converts its UTF-16 text to wide strings
 * and reports a failed system call through win::FailWithSystemError.
 */
#include "platform/EventLog.h"

#include "platform/win/WinString.h"

namespace plat {

namespace {

class SystemEventLog : public EventLogSink {
public:
    HEVENTLOG RegisterEventSource(std::u16string_view source) override {
        HANDLE h = ::RegisterEventSourceW(nullptr, win::Wide(source).c_str());
        if (!h) win::FailWithSystemError();
        return reinterpret_cast<HEVENTLOG>(h);
    }

    bool ReportEvent(HEVENTLOG source, uint16_t type, uint16_t category, uint32_t eventId,
                     const std::vector<std::u16string>& strings) override {
        // The wide copies live in their own vector so that the pointers taken from them stay valid
        // until ReportEventW returns.
        std::vector<std::wstring> wide;
        for (const auto& s : strings) wide.push_back(win::Wide(s));
        std::vector<LPCWSTR> pointers;
        for (const auto& w : wide) pointers.push_back(w.c_str());
        return ::ReportEventW(reinterpret_cast<HANDLE>(source), type, category, eventId, nullptr,
                              WORD(pointers.size()), 0, pointers.empty() ? nullptr : pointers.data(),
                              nullptr) ||
               win::FailWithSystemError();
    }

    bool DeregisterEventSource(HEVENTLOG source) override {
        return ::DeregisterEventSource(reinterpret_cast<HANDLE>(source)) ||
               win::FailWithSystemError();
    }
};

}  // namespace

EventLogSink& RealEventLog() {
    static SystemEventLog log;
    return log;
}

}  // namespace plat
