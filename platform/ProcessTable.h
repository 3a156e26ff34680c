// The process table as the program sees it: a snapshot of running processes
// with their executable names and session ids. The table in force is the real
// one of the operating system unless a test (or the simulated desktop) installs
// another, such as the simulated desktop's table.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace plat {

struct ProcessEntry {
    uint32_t pid = 0;
    uint32_t parentPid = 0;
    std::u16string exeName;  // file name of the executable, "OUTLOOK.EXE"
    std::u16string exePath;  // full path when known, else empty
    uint32_t sessionId = 0;
    uint32_t uid = 0;          // owning user
    std::u16string user;       // the owning user's name
    bool sessionKnown = true;  // false when the session could not be read
    // Other names the process goes by, when known: the system's short name of
    // the process and the file name of its first argument (a program started
    // under another name, or a copy of one).
    std::u16string commName;
    std::u16string argName;

    // Whether the process goes by `name` (no case), under any of its names.
    bool HasName(std::u16string_view name) const {
        return EqualsNoCase(exeName, name) || (!commName.empty() && EqualsNoCase(commName, name)) ||
               (!argName.empty() && EqualsNoCase(argName, name));
    }
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // False when no snapshot can be taken (the caller logs and gives up).
    virtual bool Snapshot(std::vector<ProcessEntry>& out) = 0;
};

// The operating system's own table.
ProcessSource& RealProcesses();

// The table the program uses; SetProcessSource(nullptr) restores the real one.
ProcessSource& Processes();
void SetProcessSource(ProcessSource* source);

// --- Process snapshots ---------------------------------------------------------------

// A snapshot of the process table in force (Processes()), read entry by entry
// like the system's tool-help functions.
class ProcessSnapshot {
public:
    // False when no snapshot can be taken; the last error is set.
    bool Take();
    // False when the first entry cannot be read (an empty table gives
    // kErrorNoMoreFiles as the last error).
    bool First(ProcessEntry& entry);
    bool Next(ProcessEntry& entry);

private:
    std::vector<ProcessEntry> m_entries;
    size_t m_next = 0;
    bool m_taken = false;
};
constexpr uint32_t kErrorNoMoreFiles = 18;

}  // namespace plat
