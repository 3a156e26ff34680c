// The simulated desktop's process table: processes added and removed by hand,
// installed as the program's table with plat::SetProcessSource.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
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

}  // namespace plat
