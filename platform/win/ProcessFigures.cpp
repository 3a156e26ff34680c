/*
 * Reports three counts for the current process: its threads, its open kernel handles, and its GDI
 * and USER objects. ThreadCount and HandleCount return zero when the system query fails, so for
 * them a zero count cannot be told apart from a failure.
 */
#include "platform/ProcessFigures.h"

#include "platform/win/WinApi.h"
// After the system headers it needs.
#include <tlhelp32.h>

namespace plat {

uint32_t ThreadCount() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD self = ::GetCurrentProcessId();
    uint32_t n = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    // The snapshot lists the threads of every process on the system, so only those whose owner id
    // matches this process are counted.
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++n;
    ::CloseHandle(snapshot);
    return n;
}

uint32_t HandleCount() {
    DWORD n = 0;
    return ::GetProcessHandleCount(::GetCurrentProcess(), &n) ? uint32_t(n) : 0;
}

bool GetGuiObjectCounts(GuiObjectCounts& counts) {
    HANDLE self = ::GetCurrentProcess();
    counts.gdi = ::GetGuiResources(self, GR_GDIOBJECTS);
    counts.user = ::GetGuiResources(self, GR_USEROBJECTS);
    // A process that draws always holds some: none is no answer.
    return counts.gdi != 0;
}

}  // namespace plat
