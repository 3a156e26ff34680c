// The monitor window: the hidden main window of the monitor, titled
// "AB_NULLDLG" and never shown. It owns the global hot key, the four timers
// that drive the program (update check, first login window, worker check,
// compose-window scan), the worker ServiceProc, the sign-in flow and every
// other window of the monitor: the login and address book windows (made by
// the factories it is given), the sync progress window, up to ten bubble tips
// and the about box. The start-up (CABDlgApp) creates it and runs its modal
// loop; CloseAll ends that loop and with it the program.
//
// Receives: WM_AB_QUIT (other programs; CloseAll), WM_AB_LOGGEDIN (its own
// sync handler: signed in), WM_AB_SWITCHACCOUNT (the address book: sign in
// anew), WM_AB_OPENBOOK (an address button: anchor window / client kind),
// WM_AB_SYNCEVENT (the sync chain's callbacks: value / event), WM_HOTKEY,
// WM_TIMER, WM_CLOSE and WM_COMMAND 101. Sends: WM_AB_LOGGEDIN to itself,
// WM_AB_LOGINENABLE to the login window after a failed or cancelled sync.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/Contracts/MonitorLink.h"
#include "monitor/App/ServiceProc.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Compose/ComposeDetect.h"
#include "monitor/Contracts/Messages.h"
#include "monitor/Contracts/TemplateIds.h"
#include "monitor/Controls/Wnd.h"

class CBubbleTipDlg;
class CWebProgressDlg;
class aboutDialog;

// The hot key's id: inside 0x0000-0xBFFF, the range an application may use
// for its hot keys. Only equality with WM_HOTKEY's parameter matters.
constexpr int kMonitorHotKeyId = 0x0804;

class nullDialog : public CDialog, public CMonitorLink, public CSyncWindows {
public:
    static constexpr int kTemplateId = IDD_NULLDLG;

    explicit nullDialog(MonitorWindowFactories factories);
    ~nullDialog() override;

    // Creates the hidden window (no parent); false when it cannot be made.
    bool MakeWindow() { return Create(nullptr); }

    void ShowUserWindow();
    void CloseAll();

    // --- CMonitorLink (the login and address book windows) -------------------------
    plat::HWND MonitorWindow() override { return m_hWnd; }
    void SetSignInValues(const SignInValues& values) override { m_sync.SetSignInValues(values); }
    void SyncPersonal() override { m_sync.SyncPersonal(); }
    void SaveLoginOnceAccepted(const LoginToSave& login) override {
        m_sync.SaveLoginOnceAccepted(login);
    }
    void LoginWindowClosed() override;
    void ClearBookRequested() override { m_bookRequested = false; }
    bool IsSyncProgressVisible() override;
    void CancelSyncProgress() override;
    void BringSyncProgressToFront() override;
    void ShowAboutBox(plat::HWND owner) override;
    void CloseAboutBox() override;

    // --- CSyncWindows (the sync chain) --------------------------------------------------
    CSyncProgress& ProgressWindow() override;
    bool IsAddressBookVisible() override;
    plat::HWND LoginWindow() override;
    void CloseLoginWindow() override;
    bool OpenBubbleTip(int slot, const std::u16string& title, const std::u16string& text) override;

    // --- State, for the windows around it and for tests ---------------------------------
    bool IsSignedIn() const { return m_signedIn; }
    bool IsBookRequested() const { return m_bookRequested; }
    bool IsSwitchingAccount() const { return m_switchingAccount; }
    ComposeTarget Target() const { return m_target; }
    int HotKeyId() const { return m_hotKeyId; }
    CLoginWindow* Login() const { return m_login.get(); }
    CBookWindow* Book() const { return m_book.get(); }
    aboutDialog* AboutBox() const { return m_about.get(); }
    CWebProgressDlg* Progress() const { return m_progress.get(); }
    CAddressSync& Sync() { return m_sync; }
    CBubbleTipDlg* BubbleTip(int slot) const { return m_tips[size_t(slot)]; }
    bool IsWorkerRunning() { return m_worker.IsRunning(); }

    // --- For tests: a worker that cannot be started --------------------------------------
    void FailWorkerStartForTest() { m_failWorkerStart = true; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { CloseAll(); }
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    enum Timer : uintptr_t { kUpdateTimer = 1, kLoginTimer = 2, kWorkerTimer = 3, kScanTimer = 4 };
    enum Command : int { kShowUserWindowCommand = 101 };

    void OnTimer(uintptr_t id);
    void OnDestroy();
    void FreeRetired();
    void OnHotKey(int id);
    void OnLoggedIn();
    void OnSwitchAccount();
    void OnOpenBook(const ComposeTarget& target);
    void ShowBookWindow();
    void ShowLoginWindow();
    // Windows asked to go while one of their own handlers may be running are
    // freed later, outside it.
    template <class T>
    void Retire(std::unique_ptr<T>& window) {
        if (!window) return;
        m_retired.push_back(std::shared_ptr<void>(std::move(window)));
        if (m_hWnd) plat::PostMessage(m_hWnd, WM_AB_FREEWINDOWS);
    }

    MonitorWindowFactories m_factories;
    CAddressSync m_sync;
    CButtonAttacher m_attacher;
    CServiceProc m_worker;
    bool m_failWorkerStart = false;
    int m_hotKeyId = -1;
    std::unique_ptr<CLoginWindow> m_login;
    std::unique_ptr<CBookWindow> m_book;
    std::unique_ptr<CWebProgressDlg> m_progress;
    std::unique_ptr<aboutDialog> m_about;
    std::array<CBubbleTipDlg*, CAddressSync::kBubbleTipSlots> m_tips{};
    std::vector<std::shared_ptr<void>> m_retired;
    bool m_signedIn = false;
    bool m_bookRequested = false;
    bool m_switchingAccount = false;
    ComposeTarget m_target{nullptr, ClientKind::FoxmailOld};
};
