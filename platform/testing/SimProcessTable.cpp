/*
 * Keeps a hand-made list of processes under a mutex and serves it as a ProcessSource.
 * SimDesktopProcesses installs such a table for its own lifetime, with the current process already
 * listed.
 */
#include "platform/testing/SimProcessTable.h"

#include "platform/Sync.h"

namespace plat {

uint32_t SimProcessTable::Add(const std::u16string& exeName, uint32_t sessionId, uint32_t pid,
                              const std::u16string& user) {
    std::lock_guard<std::mutex> l(m_lock);
    // Fresh ids count up from m_nextPid. An explicit pid is not checked against existing entries,
    // so the same pid can appear twice.
    if (pid == 0) pid = m_nextPid++;
    ProcessEntry e;
    e.pid = pid;
    e.exeName = exeName;
    e.sessionId = sessionId;
    e.user = user;
    m_entries.push_back(e);
    return pid;
}

void SimProcessTable::Remove(uint32_t pid) {
    std::lock_guard<std::mutex> l(m_lock);
    // Removes every entry with that pid.
    std::erase_if(m_entries, [pid](const ProcessEntry& e) { return e.pid == pid; });
}

void SimProcessTable::Clear() {
    std::lock_guard<std::mutex> l(m_lock);
    m_entries.clear();
}

void SimProcessTable::SetFailing(bool failing) {
    std::lock_guard<std::mutex> l(m_lock);
    m_failing = failing;
}

bool SimProcessTable::Find(uint32_t pid, ProcessEntry& out) const {
    std::lock_guard<std::mutex> l(m_lock);
    for (const auto& e : m_entries)
        if (e.pid == pid) {
            // Gives back the first entry with the pid.
            out = e;
            return true;
        }
    return false;
}

bool SimProcessTable::Snapshot(std::vector<ProcessEntry>& out) {
    std::lock_guard<std::mutex> l(m_lock);
    // While failing is set, `out` is left as it was.
    if (m_failing) return false;
    out = m_entries;
    return true;
}

SimDesktopProcesses::SimDesktopProcesses(std::u16string_view ownName, uint32_t sessionId,
                                         std::u16string_view user) {
    m_ownPid =
        m_table.Add(std::u16string(ownName), sessionId, CurrentProcessId(), std::u16string(user));
    // The own process is added before the table is installed, so the very first snapshot already
    // lists it.
    SetProcessSource(&m_table);
}

SimDesktopProcesses::~SimDesktopProcesses() {
    // Uninstalls only if this table is still the source, leaving any table installed later in
    // place.
    if (&Processes() == &m_table) SetProcessSource(nullptr);
}

uint32_t SimDesktopProcesses::Add(std::u16string_view exeName, uint32_t sessionId,
                                  std::u16string_view user) {
    return m_table.Add(std::u16string(exeName), sessionId, 0, std::u16string(user));
}

}  // namespace plat
