/*
 * An in-memory service control manager guarded by one mutex: handles and services sit in maps,
 * every recorded call is logged in order, and failures set with SetFailure make chosen calls fail
 * with a chosen last error. StartServiceCtrlDispatcher runs the service's main on a new thread
 * while the calling thread delivers the controls that SendControl queues to the handler that main
 * registered. SetServiceStatus stores each report and wakes waiters through m_changed. SendControl
 * works only after the dispatcher is running, a handler is registered and the last report is not
 * SERVICE_STOPPED.
 */
#include "support/SimServiceManager.h"

#include <chrono>
#include <thread>

#include "platform/Error.h"
#include "platform/Text.h"

namespace plat {

namespace {
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorDatabaseLocked = 1055;
constexpr uint32_t kErrorInvalidLevel = 124;
// The only status handle RegisterServiceCtrlHandler hands out; SetServiceStatus rejects any other.
constexpr SERVICE_STATUS_HANDLE kStatusHandle = 0x5000;
}  // namespace

// A code of 0 clears the call's failure; a state of 0 makes it apply to every state.
void SimServiceManager::SetFailure(Call call, uint32_t code, uint32_t state) {
    std::lock_guard<std::mutex> l(m_lock);
    if (code)
        m_failures[call] = Failure{code, state};
    else
        m_failures.erase(call);
}

void SimServiceManager::SetLockHeld(bool held) {
    std::lock_guard<std::mutex> l(m_lock);
    m_lockHeldElsewhere = held;
}

void SimServiceManager::AddService(const ServiceConfig& config) {
    std::lock_guard<std::mutex> l(m_lock);
    // Only the config is replaced, so a name already present keeps its description, state and
    // start count.
    m_services[config.name].config = config;
}

bool SimServiceManager::Find(std::u16string_view name, Service& out) const {
    std::lock_guard<std::mutex> l(m_lock);
    auto it = m_services.find(std::u16string(name));
    if (it == m_services.end()) return false;
    out = it->second;
    return true;
}

bool SimServiceManager::Exists(std::u16string_view name) const {
    Service s;
    return Find(name, s);
}

std::vector<std::string> SimServiceManager::Calls() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_calls;
}

int SimServiceManager::OpenHandles() const {
    std::lock_guard<std::mutex> l(m_lock);
    return int(m_handles.size());
}

bool SimServiceManager::LockHeldByCaller() const {
    std::lock_guard<std::mutex> l(m_lock);
    // True only while a lock from LockServiceDatabase is unreleased; SetLockHeld does not count.
    return m_dbLock != 0;
}

std::vector<ServiceStatus> SimServiceManager::Statuses() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_statuses;
}

bool SimServiceManager::WaitForState(uint32_t state, uint32_t limitMs) const {
    std::unique_lock<std::mutex> l(m_lock);
    // The predicate runs before any wait and looks at every report since the dispatcher last
    // started, so a report already made counts; false on timeout.
    return m_changed.wait_for(l, std::chrono::milliseconds(limitMs), [&] {
        for (const auto& s : m_statuses)
            if (s.currentState == state) return true;
        return false;
    });
}

void SimServiceManager::OnStatus(std::function<void(const ServiceStatus&)> hook) {
    std::lock_guard<std::mutex> l(m_lock);
    m_statusHook = std::move(hook);
}

std::u16string SimServiceManager::DispatchedName() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_dispatched;
}

// Caller holds the lock.
bool SimServiceManager::Failing(Call call, uint32_t state) {
    auto it = m_failures.find(call);
    // An entry with state 0 matches any state; one set for SERVICE_STOPPED under kSetStatus fails
    // only reports of that state.
    if (it == m_failures.end() || (it->second.state && it->second.state != state)) return false;
    SetLastError(it->second.code);
    return true;
}

// Takes no lock; every caller already holds m_lock.
void SimServiceManager::Record(std::string call) { m_calls.push_back(std::move(call)); }

// Caller holds the lock.
SimServiceManager::Service* SimServiceManager::ServiceOf(SC_HANDLE handle, uint32_t needed) {
    auto h = m_handles.find(handle);
    // A manager handle is refused here too; `needed` of 0 always passes the access check.
    if (h == m_handles.end() || h->second.manager) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    if ((h->second.access & needed) != needed) {
        SetLastError(5);  // access denied
        return nullptr;
    }
    auto s = m_services.find(h->second.name);
    // The handle outlives a deleted service, so later calls through it fail here.
    if (s == m_services.end()) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return &s->second;
}

SC_HANDLE SimServiceManager::OpenSCManager(uint32_t access) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("OpenSCManager");
    if (Failing(kOpenSCManager)) return 0;
    // Handles count up from 1 and are never reused, so 0 stays free to mean failure.
    SC_HANDLE h = m_nextHandle++;
    m_handles[h] = Handle{true, {}, access};
    return h;
}

SC_HANDLE SimServiceManager::OpenService(SC_HANDLE manager, std::u16string_view name,
                                         uint32_t access) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("OpenService");
    auto m = m_handles.find(manager);
    // The handle is checked before any injected failure, so a bad handle fails with its own error.
    if (m == m_handles.end() || !m->second.manager) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    if (Failing(kOpenService)) return 0;
    if (!m_services.count(std::u16string(name))) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    SC_HANDLE h = m_nextHandle++;
    m_handles[h] = Handle{false, std::u16string(name), access};
    return h;
}

SC_HANDLE SimServiceManager::CreateService(SC_HANDLE manager, const ServiceConfig& config,
                                           uint32_t access) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("CreateService");
    auto m = m_handles.find(manager);
    if (m == m_handles.end() || !m->second.manager) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    if (Failing(kCreateService)) return 0;
    // A duplicate name creates no entry and no handle.
    if (m_services.count(config.name)) {
        SetLastError(ERROR_SERVICE_EXISTS);
        return 0;
    }
    m_services[config.name].config = config;
    SC_HANDLE h = m_nextHandle++;
    m_handles[h] = Handle{false, config.name, access};
    return h;
}

bool SimServiceManager::CloseServiceHandle(SC_HANDLE handle) {
    std::lock_guard<std::mutex> l(m_lock);
    // Not recorded in Calls; closing a manager handle leaves its service handles open.
    if (!m_handles.erase(handle)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

SC_LOCK SimServiceManager::LockServiceDatabase(SC_HANDLE manager) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("LockServiceDatabase");
    // Any open handle, manager or service, is accepted.
    if (!m_handles.count(manager)) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    if (Failing(kLock)) return 0;
    if (m_lockHeldElsewhere || m_dbLock) {
        SetLastError(kErrorDatabaseLocked);
        return 0;
    }
    // The lock value is fixed, and a second lock fails while it is held.
    m_dbLock = 0x7000;
    return m_dbLock;
}

bool SimServiceManager::UnlockServiceDatabase(SC_LOCK lock) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("UnlockServiceDatabase");
    // Only the value LockServiceDatabase returned is accepted, so a second unlock fails.
    if (lock == 0 || lock != m_dbLock) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    m_dbLock = 0;
    return true;
}

bool SimServiceManager::ChangeServiceConfig2(SC_HANDLE service, uint32_t infoLevel,
                                             std::u16string_view description) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("ChangeServiceConfig2");
    Service* s = ServiceOf(service, 0);
    if (!s) return false;
    // The handle is checked before the level, and the level before an injected failure.
    if (infoLevel != SERVICE_CONFIG_DESCRIPTION) {
        SetLastError(kErrorInvalidLevel);
        return false;
    }
    if (Failing(kChangeConfig)) return false;
    s->description = description;
    return true;
}

// The arguments are ignored and main is not run; a running service can be started again, counting
// another start.
bool SimServiceManager::StartService(SC_HANDLE service, const std::vector<std::u16string>&) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("StartService");
    Service* s = ServiceOf(service, 0);
    if (!s || Failing(kStartService)) return false;
    s->state = SERVICE_RUNNING;
    ++s->starts;
    return true;
}

bool SimServiceManager::ControlService(SC_HANDLE service, uint32_t control, ServiceStatus& status) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("ControlService " + std::to_string(control));
    Service* s = ServiceOf(service, 0);
    if (!s || Failing(kControlService)) return false;
    // A stopped service refuses every control; only SERVICE_CONTROL_STOP changes state, other
    // controls just report the current one.
    if (s->state == SERVICE_STOPPED) {
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return false;
    }
    if (control == SERVICE_CONTROL_STOP) s->state = SERVICE_STOPPED;
    // Reset first so every field not set below reads zero.
    status = ServiceStatus{};
    status.serviceType = SERVICE_WIN32_OWN_PROCESS;
    status.currentState = s->state;
    return true;
}

bool SimServiceManager::DeleteService(SC_HANDLE service) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("DeleteService");
    // Needs DELETE access; the entry goes at once while its handles stay open.
    Service* s = ServiceOf(service, DELETE);
    if (!s || Failing(kDeleteService)) return false;
    m_services.erase(s->config.name);
    return true;
}

bool SimServiceManager::StartServiceCtrlDispatcher(std::u16string_view name,
                                                   ServiceMainFunction main) {
    // Blocks like the real dispatcher until main returns and no control is queued; the reports of
    // any earlier run are cleared.
    std::unique_lock<std::mutex> l(m_lock);
    Record("StartServiceCtrlDispatcher");
    if (Failing(kDispatcher)) return false;
    m_dispatched = name;
    m_mainRunning = true;
    m_statuses.clear();
    std::u16string serviceName(name);
    std::thread entry([this, main, serviceName] {
        main({serviceName});
        std::lock_guard<std::mutex> done(m_lock);
        m_mainRunning = false;
        m_changed.notify_all();
    });
    for (;;) {
        m_changed.wait(l, [&] { return !m_controls.empty() || !m_mainRunning; });
        // The wait ends only with a control queued or main done, so an empty queue here means main
        // has returned.
        if (m_controls.empty()) break;
        uint32_t control = m_controls.front();
        m_controls.pop_front();
        HandlerFunction handler = m_handler;
        // The lock is released around the handler so it can call SetServiceStatus, which takes the
        // lock, without deadlock.
        l.unlock();
        if (handler) handler(control);
        l.lock();
        // Counting the control done wakes the SendControl waiting on it.
        ++m_controlsDone;
        m_changed.notify_all();
    }
    // Cleared so SendControl fails once the dispatcher returns.
    m_handler = nullptr;
    // Unlocked before the join because the entry thread takes the lock as its last step.
    l.unlock();
    entry.join();
    return true;
}

SERVICE_STATUS_HANDLE SimServiceManager::RegisterServiceCtrlHandler(std::u16string_view name,
                                                                    HandlerFunction handler) {
    std::lock_guard<std::mutex> l(m_lock);
    Record("RegisterServiceCtrlHandler");
    if (Failing(kRegisterHandler)) return 0;
    // Registration works only from inside a running main, under the dispatched name.
    if (!m_mainRunning || name != m_dispatched) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    m_handler = handler;
    return kStatusHandle;
}

bool SimServiceManager::SetServiceStatus(SERVICE_STATUS_HANDLE handle,
                                         const ServiceStatus& status) {
    std::function<void(const ServiceStatus&)> hook;
    {
        std::lock_guard<std::mutex> l(m_lock);
        // The hook is copied under the lock and called without it, so it may call back into the
        // manager; it also sees reports that then fail.
        hook = m_statusHook;
    }
    if (hook) hook(status);
    std::lock_guard<std::mutex> l(m_lock);
    Record("SetServiceStatus " + std::to_string(status.currentState));
    if (handle != kStatusHandle) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (Failing(kSetStatus, status.currentState)) return false;
    m_statuses.push_back(status);
    m_accepted = status.controlsAccepted;
    m_lastState = status.currentState;
    auto it = m_services.find(m_dispatched);
    // The report becomes the state of the dispatched service, so Find and ControlService see it.
    if (it != m_services.end()) it->second.state = status.currentState;
    m_changed.notify_all();
    return true;
}

bool SimServiceManager::SendControl(uint32_t control) {
    std::unique_lock<std::mutex> l(m_lock);
    // Stop and shutdown need their accept bit in the last report and are refused while a stop is
    // pending; other controls are not checked against the accepted bits.
    if (!m_mainRunning || !m_handler || m_lastState == SERVICE_STOPPED) {
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return false;
    }
    bool stopping = control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN;
    uint32_t needed =
        control == SERVICE_CONTROL_STOP ? SERVICE_ACCEPT_STOP : SERVICE_ACCEPT_SHUTDOWN;
    if (stopping && (!(m_accepted & needed) || m_lastState == SERVICE_STOP_PENDING)) {
        SetLastError(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
        return false;
    }
    m_controls.push_back(control);
    // Controls are handled in order, so waiting until the done count reaches this ticket waits for
    // this one: with two sent, the second waits until two are done. Main ending also releases the
    // wait, and the call still returns true.
    uint64_t ticket = ++m_controlsSent;
    m_changed.notify_all();
    m_changed.wait(l, [&] { return m_controlsDone >= ticket || !m_mainRunning; });
    return true;
}

}  // namespace plat
