/*
 * Adapts the system's service control manager to the program's ServiceControlManager interface. It
 * converts UTF-16 strings to wide ones, the program's opaque handle types to the system's, and
 * SERVICE_STATUS to ServiceStatus. A failing call records the error through win::FailWith or
 * FailWithSystemError before returning null or false. StartServiceCtrlDispatcher stores the entry
 * point and service name in globals, and the system reaches that entry point through
 * ServiceMainTrampoline; a handler registered with RegisterServiceCtrlHandler is reached through
 * HandlerTrampoline. RealServiceControlManager returns the one static instance.
 */
#include "platform/ServiceControl.h"

#include <atomic>

#include "platform/win/WinString.h"

namespace plat {

namespace {

::SC_HANDLE Sc(plat::SC_HANDLE h) { return reinterpret_cast<::SC_HANDLE>(h); }
// Records the system error when the handle is null, then converts the handle either way, so
// callers test the result for null.
plat::SC_HANDLE Ours(::SC_HANDLE h) {
    if (!h) win::FailWithSystemError();
    return reinterpret_cast<plat::SC_HANDLE>(h);
}

// The service's entry point and handler as the program gave them; the system
// calls the two trampolines below. One service per process.
std::atomic<ServiceMainFunction> g_main{nullptr};
std::atomic<HandlerFunction> g_handler{nullptr};
// Kept at namespace scope because the dispatch table points into it for as long as the dispatcher
// runs.
std::wstring g_serviceName;

void WINAPI ServiceMainTrampoline(DWORD argc, LPWSTR* argv) {
    std::vector<std::u16string> args;
    for (DWORD i = 0; i < argc; ++i) args.push_back(win::Narrow16(argv[i]));
    // If the system passes no arguments, the service name is supplied as the first one, so main
    // always gets at least one argument.
    if (args.empty()) args.push_back(win::Narrow16(g_serviceName));
    if (ServiceMainFunction main = g_main.load()) main(args);
}

// Only the control code reaches the program's handler; the event type and data are dropped, and
// every control is answered with NO_ERROR once a handler is set.
DWORD WINAPI HandlerTrampoline(DWORD control, DWORD, void*, void*) {
    HandlerFunction handler = g_handler.load();
    // ERROR_CALL_NOT_IMPLEMENTED is the answer while no handler is registered.
    if (!handler) return ERROR_CALL_NOT_IMPLEMENTED;
    handler(control);
    return NO_ERROR;
}

void ToOurs(const SERVICE_STATUS& s, ServiceStatus& out) {
    out.serviceType = s.dwServiceType;
    out.currentState = s.dwCurrentState;
    out.controlsAccepted = s.dwControlsAccepted;
    out.win32ExitCode = s.dwWin32ExitCode;
    out.serviceSpecificExitCode = s.dwServiceSpecificExitCode;
    out.checkPoint = s.dwCheckPoint;
    out.waitHint = s.dwWaitHint;
}

// The real service control manager.
class SystemServiceManager : public ServiceControlManager {
public:
    plat::SC_HANDLE OpenSCManager(uint32_t access) override {
        return Ours(::OpenSCManagerW(nullptr, nullptr, access));
    }

    plat::SC_HANDLE OpenService(plat::SC_HANDLE manager, std::u16string_view name,
                                uint32_t access) override {
        return Ours(::OpenServiceW(Sc(manager), win::Wide(name).c_str(), access));
    }

    plat::SC_HANDLE CreateService(plat::SC_HANDLE manager, const ServiceConfig& config,
                                  uint32_t access) override {
        // Dependencies: NUL-separated names ending with an empty one.
        std::wstring dependencies;
        // For example, {"A","B"} becomes A\0B\0\0, and an empty list becomes a lone \0 that ends
        // the list at once.
        for (const auto& d : config.dependencies) {
            dependencies += win::Wide(d);
            dependencies += L'\0';
        }
        dependencies += L'\0';
        std::wstring name = win::Wide(config.name), display = win::Wide(config.displayName),
                     binary = win::Wide(config.binaryPath), account = win::Wide(config.account),
                     password = win::Wide(config.password);
        // An empty account or password is passed as null, which leaves the choice to the system's
        // default.
        return Ours(::CreateServiceW(
            Sc(manager), name.c_str(), display.c_str(), access, config.serviceType,
            config.startType, config.errorControl, binary.c_str(), nullptr, nullptr,
            dependencies.c_str(), account.empty() ? nullptr : account.c_str(),
            password.empty() ? nullptr : password.c_str()));
    }

    bool CloseServiceHandle(plat::SC_HANDLE handle) override {
        return ::CloseServiceHandle(Sc(handle)) || win::FailWithSystemError();
    }

    SC_LOCK LockServiceDatabase(plat::SC_HANDLE manager) override {
        ::SC_LOCK lock = ::LockServiceDatabase(Sc(manager));
        // On failure the null lock is returned with the error recorded.
        if (!lock) win::FailWithSystemError();
        return reinterpret_cast<SC_LOCK>(lock);
    }

    bool UnlockServiceDatabase(SC_LOCK lock) override {
        return ::UnlockServiceDatabase(reinterpret_cast<::SC_LOCK>(lock)) ||
               win::FailWithSystemError();
    }

    bool ChangeServiceConfig2(plat::SC_HANDLE service, uint32_t infoLevel,
                              std::u16string_view description) override {
        // Only the description level is supported; any other level fails with ERROR_INVALID_LEVEL
        // without calling the system.
        if (infoLevel != SERVICE_CONFIG_DESCRIPTION) return win::FailWith(ERROR_INVALID_LEVEL);
        std::wstring text = win::Wide(description);
        SERVICE_DESCRIPTIONW info = {text.data()};
        return ::ChangeServiceConfig2W(Sc(service), SERVICE_CONFIG_DESCRIPTION, &info) ||
               win::FailWithSystemError();
    }

    bool StartService(plat::SC_HANDLE service, const std::vector<std::u16string>& args) override {
        std::vector<std::wstring> wide;
        for (const auto& a : args) wide.push_back(win::Wide(a));
        // pointers refers into wide, so wide must stay alive until the start call returns.
        std::vector<LPCWSTR> pointers;
        for (const auto& w : wide) pointers.push_back(w.c_str());
        // The manager refuses a start while its database is locked, as it is
        // for a moment after a service was created or changed: try again for
        // up to three seconds before giving up.
        for (int attempt = 0;; ++attempt) {
            if (::StartServiceW(Sc(service), DWORD(pointers.size()),
                                pointers.empty() ? nullptr : pointers.data()))
                return true;
            // attempt runs from 0 to 30, giving up to 31 calls 100 ms apart, about three seconds;
            // any error other than a locked database fails at once.
            if (::GetLastError() != ERROR_SERVICE_DATABASE_LOCKED || attempt == 30)
                return win::FailWithSystemError();
            ::Sleep(100);
        }
    }

    bool ControlService(plat::SC_HANDLE service, uint32_t control, ServiceStatus& status) override {
        SERVICE_STATUS s = {};
        bool ok = ::ControlService(Sc(service), control, &s) != 0;
        // The error is read before ToOurs runs, so the conversion cannot disturb it; status is
        // filled from s even when the call fails.
        DWORD error = ::GetLastError();
        ToOurs(s, status);
        return ok || win::FailWith(error);
    }

    bool DeleteService(plat::SC_HANDLE service) override {
        return ::DeleteService(Sc(service)) || win::FailWithSystemError();
    }

    bool StartServiceCtrlDispatcher(std::u16string_view name, ServiceMainFunction main) override {
        // The name and entry point must be stored before the dispatcher starts, because the system
        // calls ServiceMainTrampoline while StartServiceCtrlDispatcherW is running.
        g_serviceName = win::Wide(name);
        g_main = main;
        SERVICE_TABLE_ENTRYW table[] = {{g_serviceName.data(), ServiceMainTrampoline},
                                        {nullptr, nullptr}};
        // This call returns only once the dispatcher stops, and the handler is cleared afterwards,
        // so later controls get ERROR_CALL_NOT_IMPLEMENTED.
        bool ok = ::StartServiceCtrlDispatcherW(table) != 0;
        DWORD error = ::GetLastError();
        g_handler = nullptr;
        return ok || win::FailWith(error);
    }

    SERVICE_STATUS_HANDLE RegisterServiceCtrlHandler(std::u16string_view name,
                                                     HandlerFunction handler) override {
        // The handler is stored before registration, so a control that arrives right after
        // registering already finds it.
        g_handler = handler;
        ::SERVICE_STATUS_HANDLE h = ::RegisterServiceCtrlHandlerExW(win::Wide(name).c_str(),
                                                                    HandlerTrampoline, nullptr);
        if (!h) win::FailWithSystemError();
        return reinterpret_cast<SERVICE_STATUS_HANDLE>(h);
    }

    bool SetServiceStatus(SERVICE_STATUS_HANDLE handle, const ServiceStatus& status) override {
        // The fields are copied in SERVICE_STATUS order, the reverse of what ToOurs does.
        SERVICE_STATUS s = {status.serviceType,      status.currentState,
                            status.controlsAccepted, status.win32ExitCode,
                            status.serviceSpecificExitCode, status.checkPoint,
                            status.waitHint};
        return ::SetServiceStatus(reinterpret_cast<::SERVICE_STATUS_HANDLE>(handle), &s) ||
               win::FailWithSystemError();
    }
};

}  // namespace

// One static instance per process, matching the single set of globals that the trampolines read.
ServiceControlManager& RealServiceControlManager() {
    static SystemServiceManager manager;
    return manager;
}

}  // namespace plat
