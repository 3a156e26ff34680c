// The simulated desktop's process table: processes added and removed by hand,
// installed as the program's table with plat::SetProcessSource. Tests on the
// system's own window system play other programs with it too.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProcessTable.h"

namespace plat {

// A table kept by hand, for tests and for the simulated desktop's programs.
class SimProcessTable : public ProcessSource {
public:
    // Adds a process; pid 0 picks a fresh id. Returns the id.
    uint32_t Add(const std::u16string& exeName, uint32_t sessionId = 1, uint32_t pid = 0,
                 const std::u16string& user = u"user");
    void Remove(uint32_t pid);
    void Clear();
    void SetFailing(bool failing);  // snapshots fail while set
    bool Find(uint32_t pid, ProcessEntry& out) const;

    bool Snapshot(std::vector<ProcessEntry>& out) override;

private:
    mutable std::mutex m_lock;
    std::vector<ProcessEntry> m_entries;
    uint32_t m_nextPid = 4000;
    bool m_failing = false;
};

// The simulated desktop's processes: installs a SimProcessTable as the process
// source for its lifetime, with the monitor's own process (this process's id)
// in it.
class SimDesktopProcesses {
public:
    explicit SimDesktopProcesses(std::u16string_view ownName = u"QuillnetM-PluginMonitor.exe",
                                 uint32_t sessionId = 1, std::u16string_view user = u"user");
    ~SimDesktopProcesses();
    SimDesktopProcesses(const SimDesktopProcesses&) = delete;
    SimDesktopProcesses& operator=(const SimDesktopProcesses&) = delete;

    SimProcessTable& Table() { return m_table; }
    uint32_t OwnPid() const { return m_ownPid; }
    // Another program's process; returns its id.
    uint32_t Add(std::u16string_view exeName, uint32_t sessionId = 1,
                 std::u16string_view user = u"user");

private:
    SimProcessTable m_table;
    uint32_t m_ownPid = 0;
};

}  // namespace plat
