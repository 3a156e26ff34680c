// The windows the monitor window makes in the program: the login window and
// the address book window.
#include "monitor/App/ProgramWindows.h"

#include "monitor/Account/UI/loginDialog.h"
#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "monitor/Contracts/MonitorLink.h"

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
