// The login window, the first thing a user sees: the account drop-down with
// the saved logins (completion while typing, a delete mark on each entry), the
// password box, "记住密码", "自动登录", the "服务器设置" link, two red status
// lines and "登录". It runs the sign-in check (CSignInCheck) on the user
// interface thread; on success the monitor window gets the sign-in values and
// starts the first synchronisation, and the window stays disabled until the
// monitor closes it or enables it again.
//
// Owned by the monitor window (nullDialog), which makes it through its factory
// and drives it as a CLoginWindow; it owns the server settings window.
// Receives: 0xC26 (delete a saved login, from the drop-down's delete mark),
// 0xC27 (Enter and Escape from the boxes), 0xC2E (enable everything again, from
// the monitor and the progress window), 0xC25 and 0xFB8 from its boxes and
// controls, WM_TIMER 1, WM_CLOSE. Tells the monitor through CMonitorLink:
// SetSignInValues and SyncPersonal on success, LoginWindowClosed on WM_CLOSE.
#pragma once

#include <memory>
#include <vector>

#include "monitor/Account/LoginForm.h"
#include "monitor/Account/SignInCheck.h"
#include "monitor/Account/UI/SystemMenu.h"
#include "monitor/Account/UI/srvsetDialog.h"
#include "monitor/Contracts/MonitorLink.h"
#include "monitor/Controls/ComboxDlg.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Controls/PwdEditDlg.h"
#include "monitor/Contracts/TemplateIds.h"

class loginDialog : public CExDialog,
                    public CLoginWindow,
                    private CSignInView,
                    private CServerSettingsOwner {
public:
    static constexpr int kTemplateId = IDD_LOGIN;
    static constexpr int kWidth = 330, kHeight = 230;

    enum ControlId : int {
        kCloseButton = 1,
        kMinimiseButton = 2,
        kSignInButton = 3,
        kRememberBox = 6,
        kAutoLoginBox = 7,
        kTitleText = 8,
        kStatusLine1 = 9,
        kStatusLine2 = 10,
        kSettingsLink = 11,
        kAccountBox = 1001,
        kPasswordBox = 1002,
    };
    static constexpr int kAccountLimit = 256, kPasswordLimit = 25;

    explicit loginDialog(CMonitorLink& monitor);
    ~loginDialog() override;

    // --- CLoginWindow ----------------------------------------------------------------------
    bool MakeWindow() override;
    plat::HWND Handle() const override { return m_hWnd; }
    bool IsAutoLogin() const override;
    void StartSignIn() override;
    void CloseOwned() override;

    // How the check reaches the servers and tells the time (tests shorten both).
    void SetLink(const ServerLink& link) { m_check.SetLink(link); }
    void SetClock(std::function<int64_t()> now) { m_check.SetClock(std::move(now)); }

    // --- State, for the monitor and for tests ------------------------------------------------
    const LoginFormState& State() const { return m_form.State(); }
    const CSavedLogins& Logins() const { return m_form.Logins(); }
    CComboxDlg& AccountBox() { return m_account; }
    CPwdEditDlg& PasswordBox() { return m_password; }
    // The open server settings window, or null.
    srvsetDialog* ServerSettingsWindow() const {
        return m_settingsOpen ? m_settings.get() : nullptr;
    }
    const std::vector<SystemMenuItem>& SystemMenu() const { return m_systemMenu; }
    bool ControlsEnabled() const { return m_enabled; }

protected:
    bool OnInitDialog() override;
    // Enter on the window itself, outside the two boxes.
    void OnOK() override { StartSignIn(); }
    void OnControlNotify(int id) override;
    void OnChildTextChanged(plat::HWND child) override;
    void OnChildSelectionChanged(plat::HWND child) override;
    void OnEnterOrEscape(bool escape) override;
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    // CSignInView
    void CloseServerSettings() override;
    void EnableControls(bool enable) override;
    void ShowStatus(std::u16string_view first, std::u16string_view second) override;
    // CServerSettingsOwner
    void ServerSettingsClosed() override { m_settingsOpen = false; }

    // The form's state into the controls; ShowAccount also puts the account,
    // its list entry and its selection into the drop-down.
    void ShowForm();
    void ShowAccount();
    // The account drop-down and the password box, with the tab order.
    void CreateBoxes();
    void OpenServerSettings();
    void DeleteSavedLogin(int index);
    void OnClose();
    // A failure of the synchronisation that followed the sign-in: its text in
    // the status line, the window in front and the password ready for retyping.
    void ShowSyncFailure(const std::u16string& text);
    void FocusPassword();
    bool IsChecked(ControlId id) const { return GetControl(id)->m_checked == 1; }

    CMonitorLink& m_monitor;
    CLoginForm m_form;
    CSignInCheck m_check;
    CComboxDlg m_account;
    CPwdEditDlg m_password;
    std::unique_ptr<srvsetDialog> m_settings;
    bool m_settingsOpen = false;
    std::vector<SystemMenuItem> m_systemMenu;
    bool m_enabled = true;
    bool m_checking = false;
    bool m_closePending = false;  // WM_CLOSE came while the check ran
    // Cleared by the destructor: a check that returns finds out whether the
    // monitor let this window go meanwhile.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
