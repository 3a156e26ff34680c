// The process list as the system's snapshot hands it out, one entry at a
// time, over whatever source the process table reads.
#include "platform/Error.h"
#include "platform/ProcessTable.h"

namespace plat {

bool ProcessSnapshot::Take() {
    m_entries.clear();
    m_next = 0;
    m_taken = Processes().Snapshot(m_entries);
    if (!m_taken) SetLastError(kErrorAccessDenied);
    return m_taken;
}

bool ProcessSnapshot::First(ProcessEntry& entry) {
    m_next = 0;
    return Next(entry);
}

bool ProcessSnapshot::Next(ProcessEntry& entry) {
    if (!m_taken || m_next >= m_entries.size()) {
        SetLastError(kErrorNoMoreFiles);
        return false;
    }
    entry = m_entries[m_next++];
    return true;
}

}  // namespace plat
