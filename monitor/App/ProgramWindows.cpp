// The windows the monitor window makes in the program: the login window and
// the address book window.
#include "monitor/Account/loginDialog.h"
#include "monitor/AddressBook/ABDlgDlg.h"
#include "monitor/App/MonitorLink.h"

MonitorWindowFactories ProgramWindows() {
    MonitorWindowFactories windows;
    windows.login = [](CMonitorLink& monitor) -> std::unique_ptr<CLoginWindow> {
        return std::make_unique<loginDialog>(monitor);
    };
    windows.book = [](CMonitorLink& monitor) -> std::unique_ptr<CBookWindow> {
        return std::make_unique<CABDlgDlg>(monitor);
    };
    return windows;
}
