// A service control manager kept in memory, the tests' stand-in for the
// system's: installed as the program's manager with plat::SetServiceControlManager.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ServiceControl.h"

namespace plat {

// A manager kept in memory, for tests: it records what is installed, described,
// started and deleted, runs a service's entry point like the real one, and
// lets a test deliver controls.
class SimServiceManager : public ServiceControlManager {
public:
    enum Call {
        kOpenSCManager,
        kOpenService,
        kCreateService,
        kLock,
        kChangeConfig,
        kStartService,
        kControlService,
        kDeleteService,
        kDispatcher,
        kRegisterHandler,
        kSetStatus
    };

    struct Service {
        ServiceConfig config;
        std::u16string description;
        uint32_t state = SERVICE_STOPPED;
        int starts = 0;
    };

    // The call fails with `code` until cleared with code 0. For kSetStatus,
    // `state` narrows the failure to reports of that state.
    void SetFailure(Call call, uint32_t code, uint32_t state = 0);
    // Another holder has the database lock while set.
    void SetLockHeld(bool held);
    void AddService(const ServiceConfig& config);

    bool Find(std::u16string_view name, Service& out) const;
    bool Exists(std::u16string_view name) const;
    // Every call made, in order ("CreateService", "ControlService 1", ...).
    std::vector<std::string> Calls() const;
    int OpenHandles() const;
    bool LockHeldByCaller() const;

    // Delivers a control to the running service's handler and returns once the
    // handler has returned; false (ERROR_SERVICE_NOT_ACTIVE or
    // ERROR_SERVICE_CANNOT_ACCEPT_CTRL) when it cannot be delivered.
    bool SendControl(uint32_t control);
    std::vector<ServiceStatus> Statuses() const;
    // Blocks until a report of `state` has been made (at most `limitMs`).
    bool WaitForState(uint32_t state, uint32_t limitMs = 30000) const;
    // Called on the reporting thread for every status report, before it counts.
    void OnStatus(std::function<void(const ServiceStatus&)> hook);
    std::u16string DispatchedName() const;

    SC_HANDLE OpenSCManager(uint32_t access) override;
    SC_HANDLE OpenService(SC_HANDLE manager, std::u16string_view name, uint32_t access) override;
    SC_HANDLE CreateService(SC_HANDLE manager, const ServiceConfig& config,
                            uint32_t access) override;
    bool CloseServiceHandle(SC_HANDLE handle) override;
    SC_LOCK LockServiceDatabase(SC_HANDLE manager) override;
    bool UnlockServiceDatabase(SC_LOCK lock) override;
    bool ChangeServiceConfig2(SC_HANDLE service, uint32_t infoLevel,
                              std::u16string_view description) override;
    bool StartService(SC_HANDLE service, const std::vector<std::u16string>& args) override;
    bool ControlService(SC_HANDLE service, uint32_t control, ServiceStatus& status) override;
    bool DeleteService(SC_HANDLE service) override;
    bool StartServiceCtrlDispatcher(std::u16string_view name, ServiceMainFunction main) override;
    SERVICE_STATUS_HANDLE RegisterServiceCtrlHandler(std::u16string_view name,
                                                     HandlerFunction handler) override;
    bool SetServiceStatus(SERVICE_STATUS_HANDLE handle, const ServiceStatus& status) override;

private:
    struct Handle {
        bool manager = false;
        std::u16string name;
        uint32_t access = 0;
    };
    struct Failure {
        uint32_t code = 0;
        uint32_t state = 0;
    };

    bool Failing(Call call, uint32_t state = 0);  // caller holds the lock
    Service* ServiceOf(SC_HANDLE handle, uint32_t needed);
    void Record(std::string call);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::map<std::u16string, Service> m_services;
    std::map<SC_HANDLE, Handle> m_handles;
    SC_HANDLE m_nextHandle = 1;
    std::map<Call, Failure> m_failures;
    std::vector<std::string> m_calls;
    bool m_lockHeldElsewhere = false;
    SC_LOCK m_dbLock = 0;

    // The running service.
    std::u16string m_dispatched;
    HandlerFunction m_handler = nullptr;
    bool m_mainRunning = false;
    uint32_t m_accepted = 0;
    uint32_t m_lastState = 0;
    std::vector<ServiceStatus> m_statuses;
    std::function<void(const ServiceStatus&)> m_statusHook;
    std::deque<uint32_t> m_controls;
    uint64_t m_controlsSent = 0, m_controlsDone = 0;
};

}  // namespace plat
