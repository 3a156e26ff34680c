/*
 * Lists the processes on the system from a tool-help snapshot, filling one ProcessEntry per
 * process with its id, parent id, executable name, full image path and session. RealProcesses
 * hands out one static ToolHelpTable as the ProcessSource.
 */
#include "platform/ProcessTable.h"

#include "platform/win/WinString.h"
#include <tlhelp32.h>

namespace plat {

namespace {

// Returns an empty path when the process cannot be opened or its image name cannot be queried, and
// the caller still keeps the entry.
std::u16string ImagePath(DWORD pid) {
    win::Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    wchar_t buf[MAX_PATH * 2];
    DWORD size = DWORD(std::size(buf));
    if (!::QueryFullProcessImageNameW(process.Get(), 0, buf, &size)) return {};
    return win::Narrow16(std::wstring_view(buf, size));
}

// The tool-help snapshot: names, parents, and the session of each process.
class ToolHelpTable : public ProcessSource {
public:
    bool Snapshot(std::vector<ProcessEntry>& out) override {
        // out is cleared first, so a snapshot that fails before the loop leaves it empty.
        out.clear();
        win::Handle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snap) return win::FailWithSystemError();
        PROCESSENTRY32W entry;
        entry.dwSize = sizeof entry;
        if (!::Process32FirstW(snap.Get(), &entry)) return win::FailWithSystemError();
        do {
            ProcessEntry e;
            e.pid = entry.th32ProcessID;
            e.parentPid = entry.th32ParentProcessID;
            e.exeName = win::Narrow16(entry.szExeFile);
            e.exePath = ImagePath(entry.th32ProcessID);
            DWORD session = 0;
            // sessionKnown records whether the lookup succeeded, because 0 is also a valid session
            // id and cannot mark a failure.
            e.sessionKnown = ::ProcessIdToSessionId(entry.th32ProcessID, &session) != 0;
            e.sessionId = session;
            out.push_back(std::move(e));
        } while (::Process32NextW(snap.Get(), &entry));
        return true;
    }
};

}  // namespace

ProcessSource& RealProcesses() {
    static ToolHelpTable table;
    return table;
}

}  // namespace plat
