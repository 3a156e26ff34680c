// The windows the monitor window makes in the program: the login window and
// the address book window.
#include "monitor/Account/loginDialog.h"
#include "monitor/App/MonitorLink.h"

MonitorWindowFactories ProgramWindows() {
    MonitorWindowFactories windows;
    windows.login = [](CMonitorLink& monitor) -> std::unique_ptr<CLoginWindow> {
        return std::make_unique<loginDialog>(monitor);
    };
    // The address book window joins here once it is part of the program; until
    // then a request for it is dropped, as a window that cannot be made is.
    return windows;
}
