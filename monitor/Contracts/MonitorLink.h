// How the monitor window and the windows it owns reach each other.
//
// The monitor window (nullDialog) creates the login window and the address
// book window, keeps them, and closes them in CloseAll; they in turn hand it the
// sign-in values, start synchronisations, clear its book-requested flag and
// ask for the about box. Each side sees the other only through the small
// interfaces here, so that a test can stand in for either side, and the
// monitor window is given the factories of its windows by the program's
// start-up (ProgramWindows) instead of naming the classes itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "monitor/Contracts/ComposeTarget.h"
#include "monitor/Contracts/SignInTarget.h"
#include "platform/window/Window.h"

// What the owned windows ask of the monitor window. SetSignInValues and
// SyncPersonal (from CSignInTarget) are the login window's hand-over on
// success; the address book's "同步通讯录" calls SyncPersonal as well.
class CMonitorLink : public CSignInTarget {
public:
    // The window titled "AB_NULLDLG"; WM_AB_SWITCHACCOUNT is posted to it.
    virtual plat::HWND MonitorWindow() = 0;
    // The login window's WM_CLOSE: it is gone, forget it.
    virtual void LoginWindowClosed() = 0;
    // The address book wrote its recipients or was closed.
    virtual void ClearBookRequested() = 0;
    // The sync progress window.
    virtual bool IsSyncProgressVisible() = 0;
    // As the progress window's own cancel: the call's cancel flag, hidden, 0xC2E
    // to an open login window.
    virtual void CancelSyncProgress() = 0;
    virtual void BringSyncProgressToFront() = 0;
    // The about box: one at a time; opened (or brought to front) over `owner`.
    virtual void ShowAboutBox(plat::HWND owner) = 0;
    virtual void CloseAboutBox() = 0;
};

// The login window as the monitor window drives it (loginDialog).
class CLoginWindow {
public:
    virtual ~CLoginWindow() = default;
    // Creates the window from its template with the desktop as parent; false
    // when it could not be made (the monitor then discards it).
    virtual bool MakeWindow() = 0;
    virtual plat::HWND Handle() const = 0;
    // The "自动登录" box as loaded from the saved logins.
    virtual bool IsAutoLogin() const = 0;
    // The sign-in as the "登录" button starts it.
    virtual void StartSignIn() = 0;
    // Closed without telling the monitor window back (CloseAll, EVENT_SHARE).
    virtual void CloseOwned() = 0;
};

// The address book window as the monitor window drives it (CABDlgDlg).
class CBookWindow {
public:
    virtual ~CBookWindow() = default;
    virtual bool MakeWindow() = 0;
    virtual plat::HWND Handle() const = 0;
    // The hand-over before each showing: the signed-in account and its
    // password, and the compose target (anchor window, client kind).
    virtual void SetAccount(const std::u16string& account, const std::u16string& password) = 0;
    virtual void SetComposeTarget(const ComposeTarget& target) = 0;
    // Empties every list, reloads the trees, shows the window and repaints.
    virtual void ShowBook() = 0;
    // Closes its own windows (card, about box, boxes) and itself.
    virtual void CloseOwned() = 0;
};

// What the monitor window creates; an empty factory means the window cannot
// be made (the request is dropped, as a failed creation is).
struct MonitorWindowFactories {
    std::function<std::unique_ptr<CLoginWindow>(CMonitorLink&)> login;
    std::function<std::unique_ptr<CBookWindow>(CMonitorLink&)> book;
};

