/*
 * Runs the login window. It lays out its controls from a table, keeps the form's state in
 * CLoginForm and writes that state back into the controls after every edit, choice or click. It
 * runs the blocking sign-in check through CSignInCheck, which calls back through the CSignInView
 * methods to disable the controls and paint the status lines. A close that arrives during a check
 * waits until the check returns. A shared flag tells the returning check whether the window was
 * destroyed meanwhile. The window owns the server settings window and closes it with itself.
 */
#include "monitor/Account/UI/loginDialog.h"

#include "monitor/Account/UI/FrameLayout.h"
#include "monitor/Files/Log.h"
#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinPackImage.h"
#include "monitor/Contracts/Messages.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

// The close and minimise strips come from one image; originY, 50 here and 25 below, picks each
// button's row.
constexpr FrameStrip kCloseStrip{u"btn_main_header.png", 33, 25, 4, 50};
constexpr FrameStrip kMinimiseStrip{u"btn_main_header.png", 28, 25, 4, 25};
// With frame size 0, the image is divided evenly into the default 4 frames.
constexpr FrameStrip kButtonStrip{u"btn_normal.png"};
constexpr FrameStrip kCheckStrip{u"btn_check.png", 0, 0, 8, 0};

// The check boxes are as wide as their captions: at their full 160 pixels the
// first would cover the second, and a click on "自动登录" would go to it.
constexpr FrameControlEntry kControls[] = {
    {loginDialog::kCloseButton, kExPushButton, FrameAnchor::kTopRight, 33, 2, 0, 0, nullptr,
     kCloseStrip, FrameTextStyle::kPlain},
    {loginDialog::kMinimiseButton, kExPushButton, FrameAnchor::kTopRight, 61, 2, 0, 0, nullptr,
     kMinimiseStrip, FrameTextStyle::kPlain},
    {loginDialog::kSignInButton, kExPushButton, FrameAnchor::kBottomRight, 90, 32, 0, 0, u"登录",
     kButtonStrip, FrameTextStyle::kPlain},
    {loginDialog::kRememberBox, kExCheckBox, FrameAnchor::kTopLeft, 24, 134, 85, 15, u"记住密码",
     kCheckStrip, FrameTextStyle::kPlain},
    {loginDialog::kAutoLoginBox, kExCheckBox, FrameAnchor::kTopLeft, 113, 134, 85, 15, u"自动登录",
     kCheckStrip, FrameTextStyle::kPlain},
    {loginDialog::kTitleText, kExStaticText, FrameAnchor::kTopLeft, 10, 9, 200, 13,
     u"Quillnet通讯录同步插件", kNoStrip, FrameTextStyle::kTitle},
    {loginDialog::kStatusLine1, kExStaticText, FrameAnchor::kTopLeft, 25, 162, 285, 15, u"",
     kNoStrip, FrameTextStyle::kStatus},
    {loginDialog::kStatusLine2, kExStaticText, FrameAnchor::kTopLeft, 25, 177, 285, 15, u"",
     kNoStrip, FrameTextStyle::kStatus},
    {loginDialog::kSettingsLink, kExLinkText, FrameAnchor::kTopLeft, 245, 135, 75, 15,
     u"服务器设置", kNoStrip, FrameTextStyle::kLink},
};

// The places of the two edit boxes. They are made in CreateBoxes rather than in the control table.
struct BoxPlace {
    int x, y, width, height;
};
constexpr BoxPlace kAccountPlace{25, 50, 280, 34};
constexpr BoxPlace kPasswordPlace{25, 90, 280, 34};

// Everything a sign-in disables; the sign-in button also follows the boxes.
constexpr loginDialog::ControlId kSwitchedControls[] = {
    loginDialog::kCloseButton, loginDialog::kMinimiseButton, loginDialog::kSettingsLink,
    loginDialog::kRememberBox, loginDialog::kAutoLoginBox};

// The system menu's item that a running sign-in grays: "关闭".
constexpr size_t kGrayedMenuItem = 3;

// The only handling of this timer kills it on its first tick.
constexpr uintptr_t kFrameTimer = 1;

}  // namespace

// The check reports to this window as its CSignInView and hands over to the monitor as its
// CSignInTarget.
loginDialog::loginDialog(CMonitorLink& monitor)
    : CExDialog(kTemplateId),
      m_monitor(monitor),
      m_check(*this, monitor),
      m_systemMenu(AccountSystemMenu()) {}

// The flag is cleared first, so a Run still on the stack sees on its return that this object is
// gone.
loginDialog::~loginDialog() {
    *m_alive = false;
    m_settings.reset();
}

bool loginDialog::MakeWindow() { return Create(nullptr); }

bool loginDialog::IsAutoLogin() const {
    // A change of account in the box unchecks "自动登录" and so calls it off.
    return m_form.State().autoPending && m_form.State().autoLogin;
}

// The controls are placed before the boxes exist, and the form is loaded after that. The saved
// accounts go into the drop-down in the list's order, so a drop-down index is also a list index
// for EntryChosen and DeleteEntry.
bool loginDialog::OnInitDialog() {
    CExDialog::OnInitDialog();
    SetWindowIcons(m_hWnd, kProgramIconId);
    SetNoResizing(true);
    SetRoundRegion(5, true);
    SetBackgroundBitmap(LoadPackBitmap(u"login_bg.png", ImagePackIndexPath(), ImagePackDataPath()));
    // The minimise box is added here; EnableControls removes it and puts it back.
    SetWindowLongPtr(m_hWnd, GWL_STYLE, GetWindowLongPtr(m_hWnd, GWL_STYLE) | kMinimizeBoxStyle);
    PlaceFrameControls(*this, kControls, kWidth, kHeight);
    GetControl(kCloseButton)->SetTooltip(u"关闭");
    GetControl(kMinimiseButton)->SetTooltip(u"最小化");
    CreateBoxes();
    m_form.Load();
    for (const SavedLogin& login : m_form.Logins().Items()) m_account.AddString(login.account);
    ShowAccount();
    // As a drop-down taking the focus: typing replaces the whole account.
    SetFocus(m_account.Edit().GetSafeHwnd());
    // The whole account is selected, so the first key typed replaces it.
    m_account.SetEditSel(0, -1);
    return true;
}

// The tab order follows the AddTabStop calls: account, password, the two check boxes, the link,
// then sign-in. Close and minimise get no tab stop.
void loginDialog::CreateBoxes() {
    m_account.Create(m_hWnd, kAccountBox, kAccountPlace.x, kAccountPlace.y, kAccountPlace.width,
                     kAccountPlace.height);
    m_account.LimitText(kAccountLimit);
    m_password.CreateChild(m_hWnd, kPasswordBox, kPasswordPlace.x, kPasswordPlace.y,
                           kPasswordPlace.width, kPasswordPlace.height);
    m_password.SetLimitText(kPasswordLimit);
    // The boxes have no labels: a hint says what goes in while one is empty.
    m_account.Edit().SetCueBanner(u"邮箱帐号");
    m_password.SetCueBanner(u"密码");
    AddTabStop(m_account.GetSafeHwnd());
    AddTabStop(m_password.GetSafeHwnd());
    for (ControlId id : {kRememberBox, kAutoLoginBox, kSettingsLink, kSignInButton})
        AddTabStop(*GetControl(id));
}

// Both branches change the drop-down only where it differs from the form, and then apply the
// form's selection range to the edit part.
void loginDialog::ShowAccount() {
    const LoginFormState& s = m_form.State();
    if (s.selected >= 0) {
        if (m_account.GetCurSel() != s.selected || m_account.GetText() != s.account)
            m_account.SetCurSel(s.selected);
    } else {
        m_account.SetCurSel(-1);
        if (m_account.GetText() != s.account) m_account.SetText(s.account);
    }
    m_account.SetEditSel(int(s.selStart), int(s.selEnd));
    ShowForm();
}

// The sign-in button needs both conditions, so it stays disabled during a check even when the form
// would allow a sign-in.
void loginDialog::ShowForm() {
    const LoginFormState& s = m_form.State();
    if (m_password.GetText() != s.password) m_password.SetText(s.password);
    GetControl(kRememberBox)->SetChecked(s.remember ? 1 : 0);
    GetControl(kAutoLoginBox)->SetChecked(s.autoLogin ? 1 : 0);
    GetControl(kSignInButton)->SetEnabled(m_enabled && s.loginPossible);
}

// --- Notifications -------------------------------------------------------------------------

void loginDialog::OnControlNotify(int id) {
    switch (id) {
        case kCloseButton:
            // The close request is posted, not handled here, so it goes through OnMessage and
            // OnClose, including the wait while a check runs.
            PostMessage(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case kMinimiseButton:
            ShowWindow(m_hWnd, SW_MINIMIZE);
            break;
        case kSignInButton:
            StartSignIn();
            break;
        case kRememberBox:
            // The box has already toggled. ShowForm then sets both boxes from whatever the form
            // made of the click.
            m_form.RememberClicked(IsChecked(kRememberBox));
            ShowForm();
            break;
        case kAutoLoginBox:
            m_form.AutoLoginClicked(IsChecked(kAutoLoginBox));
            ShowForm();
            break;
        case kSettingsLink:
            OpenServerSettings();
            break;
        default:
            break;
    }
}

void loginDialog::OnChildTextChanged(HWND child) {
    if (child == m_account.GetSafeHwnd()) {
        // The form gets the text, the caret and whether the last key deleted; ShowAccount then
        // puts the form's result back.
        m_form.AccountEdited(m_account.GetText(), size_t(m_account.Edit().Caret()),
                             m_account.LastKeyDeleted());
        ShowAccount();
    } else if (child == m_password.GetSafeHwnd()) {
        m_form.PasswordEdited(m_password.GetText());
        ShowForm();
    }
}

void loginDialog::OnChildSelectionChanged(HWND child) {
    if (child != m_account.GetSafeHwnd()) return;
    m_form.EntryChosen(m_account.GetCurSel());
    ShowAccount();
}

void loginDialog::OnEnterOrEscape(bool escape) {
    WRITE_LOG(u"OnEnterMsg\r\n");
    // Escape does nothing here; Enter starts a sign-in only when the form allows one.
    if (!escape && m_form.State().loginPossible) StartSignIn();
}

LRESULT loginDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_EX_DELETEITEM:
            // wParam carries the index of the entry whose delete mark was clicked.
            DeleteSavedLogin(int(wParam));
            return 0;
        case WM_AB_LOGINENABLE:
            EnableControls(true);
            // lParam, when non-zero, points to a failure text that is read during this call only.
            if (lParam) ShowSyncFailure(*reinterpret_cast<const std::u16string*>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam == kFrameTimer) {
                KillTimer(m_hWnd, kFrameTimer);
                return 0;
            }
            break;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            // A click in the window or on its caption closes the account list.
            m_account.ShowDropDown(false);
            break;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are masked off before the command is compared. Close is
            // refused while its menu item is grayed, and minimise while the controls are disabled.
            if ((wParam & 0xFFF0) == SC_CLOSE && !m_systemMenu[kGrayedMenuItem].enabled) return 0;
            if ((wParam & 0xFFF0) == SC_MINIMIZE && !m_enabled) return 0;
            break;
        default:
            break;
    }
    return CExDialog::OnMessage(message, wParam, lParam);
}

// --- Actions ------------------------------------------------------------------------------

void loginDialog::StartSignIn() {
    // m_checking stops a second Run that would otherwise start from a message handled while the
    // first check blocks.
    if (!m_hWnd || m_checking || !m_enabled) return;
    m_checking = true;
    // This copy keeps the flag alive after the window is destroyed, so it can still be read once
    // Run returns.
    const std::shared_ptr<bool> alive = m_alive;
    SignInRequest request;
    request.account = m_account.GetText();
    request.password = m_password.GetText();
    request.remember = IsChecked(kRememberBox);
    request.autoLogin = IsChecked(kAutoLoginBox);
    // On kSignInStarted nothing below enables the controls again; the monitor does that later with
    // WM_AB_LOGINENABLE.
    const int result = m_check.Run(request);
    // If the window was destroyed during the check, no member may be touched.
    if (!*alive) return;
    m_checking = false;
    // The password is what to correct, not the account.
    if (result == kSignInLoginFailed && GetForegroundWindow() == m_hWnd) FocusPassword();
    // A WM_CLOSE that arrived during the check is carried out now that the check is off the stack.
    if (m_closePending) {
        m_closePending = false;
        OnClose();
    }
}

void loginDialog::ShowSyncFailure(const std::u16string& text) {
    // The second status line is cleared, so no text from the check is left under the failure.
    ShowStatus(text, u"");
    ShowWindow(m_hWnd, IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_hWnd);
    FocusPassword();
}

void loginDialog::FocusPassword() {
    SetFocus(m_password.GetSafeHwnd());
    m_password.SetSel(0, -1);
}

// Unlike OnClose, this neither waits for a running check nor tells the monitor.
void loginDialog::CloseOwned() {
    CloseServerSettings();
    DestroyWindow();
}

void loginDialog::OnClose() {
    // The check holds this window on its stack; it closes once the check is over.
    if (m_checking) {
        m_closePending = true;
        return;
    }
    CloseServerSettings();
    DestroyWindow();
    // Last: the monitor may let this object go.
    m_monitor.LoginWindowClosed();
}

void loginDialog::OpenServerSettings() {
    // A second click on the link brings the open window to the front instead of making another
    // one.
    if (srvsetDialog* open = ServerSettingsWindow()) {
        ShowWindow(open->GetSafeHwnd(), SW_RESTORE);
        SetForegroundWindow(open->GetSafeHwnd());
        return;
    }
    // The cast picks the private CServerSettingsOwner base; the settings window calls
    // ServerSettingsClosed through it.
    m_settings = std::make_unique<srvsetDialog>(static_cast<CServerSettingsOwner&>(*this));
    m_settingsOpen = m_settings->MakeWindow();
    // If the window could not be made, the object is released and m_settingsOpen stays false.
    if (!m_settingsOpen) m_settings.reset();
}

void loginDialog::CloseServerSettings() {
    if (!m_settings) return;
    m_settings->CloseWithoutSaving();
    m_settings.reset();
    m_settingsOpen = false;
}

void loginDialog::DeleteSavedLogin(int index) {
    // The drop-down entry is removed only when the form reports kDeleteDone, so drop-down and list
    // indices stay aligned.
    if (m_form.DeleteEntry(index) == CSavedLogins::kDeleteDone) m_account.DeleteString(index);
    ShowAccount();
    if (m_form.State().focusAccount) SetFocus(m_account.Edit().GetSafeHwnd());
}

// --- What the check shows --------------------------------------------------------------------

void loginDialog::EnableControls(bool enable) {
    m_enabled = enable;
    // Every control in kSwitchedControls follows enable directly; the sign-in button also needs
    // the form's loginPossible.
    for (ControlId id : kSwitchedControls) GetControl(id)->SetEnabled(enable);
    GetControl(kSignInButton)->SetEnabled(enable && m_form.State().loginPossible);
    if (!enable) {
        m_account.ShowDropDown(false);
        // A disabled box keeps no caret: the frame holds the focus meanwhile.
        SetFocus(m_hWnd);
    }
    EnableWindow(m_account.GetSafeHwnd(), enable);
    EnableWindow(m_password.GetSafeHwnd(), enable);
    if (enable && GetForegroundWindow() == m_hWnd) SetFocus(m_account.Edit().GetSafeHwnd());
    // Graying the close item is what makes WM_SYSCOMMAND refuse SC_CLOSE during a check.
    m_systemMenu[kGrayedMenuItem].enabled = enable;
    auto style = uint32_t(GetWindowLongPtr(m_hWnd, GWL_STYLE));
    // The minimise box disappears while disabled, which matches the refused SC_MINIMIZE.
    style = enable ? style | kMinimizeBoxStyle : style & ~kMinimizeBoxStyle;
    SetWindowLongPtr(m_hWnd, GWL_STYLE, LONG_PTR(style));
    // Disabled for a check that blocks this thread: shown so before it runs.
    if (!enable) UpdateWindow(m_hWnd);
}

void loginDialog::ShowStatus(std::u16string_view first, std::u16string_view second) {
    GetControl(kStatusLine1)->SetCaption(first);
    GetControl(kStatusLine2)->SetCaption(second);
    // The check blocks this thread: a cleared line must be painted now, not
    // after the servers have answered.
    UpdateWindow(m_hWnd);
}
