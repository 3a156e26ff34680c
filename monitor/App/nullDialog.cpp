/*
 * The hidden monitor window. It turns the monitor's private messages, the hot key and four timers
 * into actions on the windows it owns: login, address book, sync progress, about box and bubble
 * tips. It decides between the login and book windows by m_signedIn, and m_bookRequested keeps the
 * book from opening until a compose target asked for it. Windows leave through Retire rather than
 * being freed on the spot: they wait in m_retired until WM_AB_FREEWINDOWS or the destructor calls
 * FreeRetired. CloseAll ends the modal loop, which returns control to the start-up code.
 */
#include "monitor/App/nullDialog.h"

#include "monitor/AddressBookSync/UI/WebProgressDlg.h"
#include "monitor/Files/Updater.h"
#include "monitor/App/aboutDialog.h"
#include "monitor/Files/Log.h"
#include "monitor/Compose/HotKey.h"
#include "monitor/Compose/ProcessInfo.h"
#include "monitor/Controls/BubbleTipDlg.h"
#include "monitor/Contracts/Messages.h"

using namespace plat;

namespace {

struct TimerPlan {
    uintptr_t id;
    uint32_t periodMs;
};
// Each is started in OnInitDialog and killed in OnDestroy. OnTimer stops some of them after their
// first tick.
constexpr TimerPlan kTimers[] = {{1, 1000}, {2, 1500}, {3, 2000}, {4, 1000}};

// A bubble tip that tells the sync chain when its slot is free again.
class CMonitorBubbleTip : public CBubbleTipDlg {
public:
    // The slot pointer lets the tip clear its own entry in m_tips when it closes.
    CMonitorBubbleTip(HWND owner, int slot, CBubbleTipDlg** slotRef, CAddressSync& sync)
        : CBubbleTipDlg(owner, slot, slotRef), m_sync(sync) {}

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The sync chain hears of the closing before the base class handles WM_DESTROY.
        if (message == WM_DESTROY) m_sync.BubbleTipClosed(Slot());
        return CBubbleTipDlg::OnMessage(message, wParam, lParam);
    }

private:
    CAddressSync& m_sync;
};

// A minimised window is restored; any other window is only shown.
void ShowRestored(HWND h) { ShowWindow(h, IsIconic(h) ? SW_RESTORE : SW_SHOW); }

}  // namespace

// --- The window ------------------------------------------------------------------------------

nullDialog::nullDialog(MonitorWindowFactories factories)
    : CDialog(kTemplateId), m_factories(std::move(factories)), m_sync(*this) {}

nullDialog::~nullDialog() {
    // Teardown order: the window first (this kills its timers and hot key), then the worker thread
    // is joined, then the owned windows are closed. They are freed only afterwards, while the
    // members they may call back into still exist.
    if (m_hWnd) DestroyWindow();
    m_worker.Stop();
    for (CBubbleTipDlg* tip : m_tips)
        if (tip) tip->Close();
    if (m_about) m_about->DestroyWindow();
    if (m_progress) m_progress->DestroyWindow();
    if (m_book) m_book->CloseOwned();
    if (m_login) m_login->CloseOwned();
    // Freed here, while every member they might call back into still stands.
    m_about.reset();
    m_progress.reset();
    m_book.reset();
    m_login.reset();
    FreeRetired();
}

void nullDialog::FreeRetired() {
    // Taken out first: a window's destructor may ask to retire another.
    std::vector<std::shared_ptr<void>> retired;
    // The vector is swapped out before the old contents are destroyed at the end of this function,
    // so a destructor that retires another window adds to a fresh m_retired.
    retired.swap(m_retired);
}

bool nullDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_hotKeyId = kMonitorHotKeyId;
    RegisterMonitorHotKey(m_hWnd, m_hotKeyId, ReadHotKeyText());
    SetWindowText(m_hWnd, u"AB_NULLDLG");

    m_progress = std::make_unique<CWebProgressDlg>(*this);
    m_progress->SetTitle(kSyncTitle);
    m_progress->MakeWindow();

    // A worker that fails to start leaves its run flag clear, and the worker timer's check then
    // ends the monitor.
    m_worker.Start(m_failWorkerStart);
    for (const TimerPlan& t : kTimers) SetTimer(m_hWnd, t.id, t.periodMs);
    SetButtonAttacher(&m_attacher);
    return true;
}

LRESULT nullDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Both a quit request and WM_CLOSE end the whole monitor, not just this window.
        case WM_AB_QUIT:
        case WM_CLOSE:
            CloseAll();
            return 0;
        case WM_AB_LOGGEDIN:
            OnLoggedIn();
            return 0;
        case WM_AB_SWITCHACCOUNT:
            OnSwitchAccount();
            return 0;
        case WM_AB_OPENBOOK:
            // wParam carries the compose window's handle, and lParam its client kind.
            OnOpenBook({reinterpret_cast<HWND>(wParam), ClientKindOf(lParam)});
            return 0;
        case WM_AB_SYNCEVENT:
            m_sync.OnSyncEvent(wParam, lParam);
            return 0;
        case WM_AB_FREEWINDOWS:
            FreeRetired();
            return 0;
        case WM_HOTKEY:
            OnHotKey(int(wParam));
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            // WM_TIMER and WM_DESTROY are also passed on to the base class; the other private
            // messages return 0 here.
            break;
        case WM_DESTROY:
            OnDestroy();
            break;
        case WM_COMMAND:
            // lParam 0 means the command came from a menu or accelerator, not from a control.
            if (lParam == 0 && LOWORD(wParam) == kShowUserWindowCommand) {
                ShowUserWindow();
                return 0;
            }
            break;
        default:
            break;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

void nullDialog::OnTimer(uintptr_t id) {
    switch (id) {
        // The update and login timers fire once, because each is killed before its work runs; the
        // worker and scan timers repeat.
        case kUpdateTimer:
            KillTimer(m_hWnd, kUpdateTimer);
            StartAutomaticUpdateCheck();
            break;
        case kLoginTimer:
            KillTimer(m_hWnd, kLoginTimer);
            ShowUserWindow();
            break;
        case kWorkerTimer:
            if (!m_worker.IsRunning()) CloseAll();
            break;
        case kScanTimer:
            ScanForeground();
            break;
        default:
            break;
    }
}

void nullDialog::OnDestroy() {
    SetButtonAttacher(nullptr);
    if (m_hotKeyId != -1) UnregisterHotKey(m_hWnd, m_hotKeyId);
    m_hotKeyId = -1;
    for (const TimerPlan& t : kTimers) KillTimer(m_hWnd, t.id);
}

void nullDialog::OnHotKey(int id) {
    // Hot keys other than the one registered by this window are ignored.
    if (id != m_hotKeyId) return;
    WRITE_LOG(u"热键启动\r\n");
    HWND front = GetForegroundWindow();
    if (!front) return;
    std::u16string name = GetProcessName(front);
    WRITE_LOG(name + u"\r\n");
    ComposeTarget target = DetectForHotKey(front, name);
    // Nothing opens unless detection found a mail client and a window to anchor the book to.
    if (target.kind == ClientKind::None || !target.anchor) return;
    m_target = target;
    m_bookRequested = true;
    ShowUserWindow();
}

void nullDialog::OnLoggedIn() {
    Retire(m_login);  // the sync handler has closed it already
    m_signedIn = true;
    ShowUserWindow();
}

void nullDialog::OnSwitchAccount() {
    WRITE_LOG(u"OnLoginDlg1\r\n");
    if (m_book) m_book->CloseOwned();
    Retire(m_book);
    m_signedIn = false;
    // This flag stops ShowLoginWindow from signing in automatically.
    m_switchingAccount = true;
    ShowUserWindow();
    WRITE_LOG(u"OnLoginDlg2\r\n");
}

void nullDialog::OnOpenBook(const ComposeTarget& target) {
    m_target = target;
    m_bookRequested = true;
    ShowUserWindow();
}

void nullDialog::ShowUserWindow() {
    if (m_signedIn)
        ShowBookWindow();
    else
        ShowLoginWindow();
}

void nullDialog::ShowBookWindow() {
    // A book is shown only after a hot key or WM_AB_OPENBOOK asked for one. Each call refreshes
    // the account and target, whether the book is new or already open.
    if (!m_bookRequested) return;
    const SignInValues& values = m_sync.Values();
    if (!m_book) {
        std::unique_ptr<CBookWindow> book = m_factories.book ? m_factories.book(*this) : nullptr;
        // When the factory or the window fails, the request is dropped, m_book stays empty and
        // m_bookRequested stays set, so the next request tries again.
        if (!book || !book->MakeWindow()) return;  // dropped; the next request tries again
        m_book = std::move(book);
        m_book->SetAccount(values.account, values.password);
        m_book->SetComposeTarget(m_target);
        m_book->ShowBook();
        SetForegroundWindow(m_book->Handle());
        return;
    }
    m_book->SetAccount(values.account, values.password);
    m_book->SetComposeTarget(m_target);
    m_book->ShowBook();
    ShowRestored(m_book->Handle());
    BringToFront(m_book->Handle());
}

void nullDialog::ShowLoginWindow() {
    // An existing login window is only brought back, so its sign-in is not started again.
    if (m_login) {
        ShowRestored(m_login->Handle());
        BringToFront(m_login->Handle());
        return;
    }
    std::unique_ptr<CLoginWindow> login = m_factories.login ? m_factories.login(*this) : nullptr;
    if (!login || !login->MakeWindow()) return;
    m_login = std::move(login);
    ShowWindow(m_login->Handle(), SW_SHOW);
    SetForegroundWindow(m_login->Handle());
    // A user who chose to switch account signs in by hand.
    if (!m_switchingAccount && m_login->IsAutoLogin()) m_login->StartSignIn();
}

void nullDialog::CloseAll() {
    if (m_book) m_book->CloseOwned();
    Retire(m_book);
    if (m_login) m_login->CloseOwned();
    Retire(m_login);
    if (m_progress) m_progress->DestroyWindow();
    Retire(m_progress);
    for (CBubbleTipDlg* tip : m_tips)
        if (tip) tip->Close();  // clears its slot
    if (m_about) m_about->DestroyWindow();
    Retire(m_about);
    // Ending the modal loop returns control to InitInstance, which destroys this window.
    if (InModalLoop()) EndModalLoop(IDOK);
}

void nullDialog::LoginWindowClosed() { Retire(m_login); }

bool nullDialog::IsSyncProgressVisible() {
    return m_progress && IsWindowVisible(m_progress->Handle());
}

void nullDialog::CancelSyncProgress() {
    if (m_progress) m_progress->CancelByUser();
}

void nullDialog::BringSyncProgressToFront() {
    if (!m_progress) return;
    ShowRestored(m_progress->Handle());
    BringToFront(m_progress->Handle());
}

void nullDialog::ShowAboutBox(HWND owner) {
    if (!m_about) {
        auto about = std::make_unique<aboutDialog>(*this);
        if (!about->MakeWindow(owner)) return;
        m_about = std::move(about);
    }
    ShowWindow(m_about->GetSafeHwnd(), SW_SHOW);
    BringToFront(m_about->GetSafeHwnd());
}

void nullDialog::CloseAboutBox() {
    if (!m_about) return;
    m_about->DestroyWindow();
    Retire(m_about);
}

CSyncProgress& nullDialog::ProgressWindow() {
    // Made at initialisation; a monitor window that was never made still has one.
    if (!m_progress) m_progress = std::make_unique<CWebProgressDlg>(*this);
    return *m_progress;
}

bool nullDialog::IsAddressBookVisible() { return m_book && IsWindowVisible(m_book->Handle()); }

HWND nullDialog::LoginWindow() { return m_login ? m_login->Handle() : nullptr; }

void nullDialog::CloseLoginWindow() {
    if (m_login) m_login->CloseOwned();
    Retire(m_login);
}

bool nullDialog::OpenBubbleTip(int slot, const std::u16string& title, const std::u16string& text) {
    // Slots outside the sync's range, or already holding a tip, are refused.
    if (slot < 0 || slot >= CAddressSync::kBubbleTipSlots || m_tips[size_t(slot)]) return false;
    auto* tip = new CMonitorBubbleTip(m_hWnd, slot, &m_tips[size_t(slot)], m_sync);
    tip->SetTitle(title);
    tip->SetText(text);
    // If Create fails, the tip is deleted and the slot stays empty. On success the tip is recorded
    // in its slot.
    if (!tip->Create()) {
        delete tip;
        return false;
    }
    m_tips[size_t(slot)] = tip;
    return true;
}
