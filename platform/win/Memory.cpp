#include "platform/Memory.h"

#include <malloc.h>

#include "platform/win/WinApi.h"
#include <psapi.h>

namespace plat {

namespace {

bool Counters(PROCESS_MEMORY_COUNTERS& c) {
    c.cb = sizeof c;
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c) != 0;
}

}  // namespace

uint64_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS c;
    return Counters(c) ? c.WorkingSetSize : 0;
}

uint64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX c{};
    c.cb = sizeof c;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c),
                                sizeof c))
        return 0;
    // The commit charge is the private bytes; Wine leaves PrivateUsage 0.
    return c.PrivateUsage ? c.PrivateUsage : c.PagefileUsage;
}

uint64_t PeakResidentBytes() {
    PROCESS_MEMORY_COUNTERS c;
    return Counters(c) ? c.PeakWorkingSetSize : 0;
}

// The system keeps the peak for the life of the process.
bool ResetPeakResident() {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

void TrimHeap() { _heapmin(); }

}  // namespace plat
