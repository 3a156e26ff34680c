#include "monitor/App/ServiceProc.h"

#include <system_error>

#include "monitor/Files/Log.h"

void CServiceProc::Start(bool failStart) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_run = true;
    if (failStart) {
        m_run = false;
        return;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_run = false;  // no thread: the monitor ends at the next check
    }
}

bool CServiceProc::IsRunning() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_run;
}

void CServiceProc::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_run = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CServiceProc::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    WRITE_LOGF(u"ServiceProc:%s\r\n", m_run ? u"true" : u"false");
    // Asleep until Stop: a wake-up now and then would only cost the idle
    // program its processor time.
    m_wake.wait(lock, [this] { return !m_run; });
    lock.unlock();
    WRITE_LOG(u"ABMonitor ServiceProc Exit\r\n");
}
