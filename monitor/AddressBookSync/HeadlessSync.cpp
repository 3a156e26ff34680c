/*
 * Hidden popup windows stand in for the monitor, progress and login windows, so messages the chain
 * posts reach the thread that made them. MonitorWnd hands WM_AB_SYNCEVENT to OnEvent and sets
 * m_signedIn on WM_AB_LOGGEDIN. ProgressWnd reports progress and visibility to the observer.
 * LoginWnd counts WM_AB_LOGINENABLE and keeps the last status text. Run pumps messages until those
 * flags or the worker count tell it the chain has ended.
 */
#include "monitor/AddressBookSync/HeadlessSync.h"

#include <algorithm>

#include "monitor/AddressBookSync/Thread.h"
#include "platform/Time.h"

class CHeadlessSync::MonitorWnd : public plat::Window {
public:
    explicit MonitorWnd(CHeadlessSync& owner) : m_owner(owner) {
        CreateEx(0, u"QnHeadlessMonitor", u"AB_NULLDLG", plat::WS_POPUP, 0, 0, 0, 0, nullptr);
    }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (message == WM_AB_SYNCEVENT) {
            m_owner.OnEvent(wParam, lParam);
            return 0;
        }
        if (message == WM_AB_LOGGEDIN) {
            // Run checks this flag after each pump and returns kSignedIn.
            m_owner.m_signedIn = true;
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }

private:
    CHeadlessSync& m_owner;
};

class CHeadlessSync::ProgressWnd : public plat::Window, public CSyncProgress {
public:
    explicit ProgressWnd(Observer* observer) : m_observer(observer) {
        CreateEx(0, u"QnHeadlessProgress", u"", plat::WS_POPUP, 0, 0, 290, 140, nullptr);
    }
    plat::HWND Handle() const override { return m_hWnd; }
    void Redraw() override {
        // Visibility is read from the window itself, since a redraw can come before any
        // WM_SHOWWINDOW.
        if (m_observer) m_observer->ProgressChanged(*this, plat::IsWindowVisible(m_hWnd));
    }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (message == WM_AB_PROGRESS) {
            OnProgress(wParam, lParam);
            return 0;
        }
        // The base procedure runs first; only then is the new visibility recorded and reported to
        // the observer.
        plat::LRESULT result = Window::WindowProc(message, wParam, lParam);
        if (message == plat::WM_SHOWWINDOW) {
            m_visible = wParam != 0;
            if (m_observer) m_observer->ProgressChanged(*this, m_visible);
        }
        return result;
    }

private:
    Observer* m_observer;
    bool m_visible = false;
};

class CHeadlessSync::LoginWnd : public plat::Window {
public:
    LoginWnd() { CreateEx(0, u"QnHeadlessLogin", u"", plat::WS_POPUP, 0, 0, 330, 230, nullptr); }
    int enabled = 0;
    std::u16string status;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (message == WM_AB_LOGINENABLE) {
            ++enabled;
            // A nonzero lParam is read as a u16string while the message is handled and copied;
            // zero counts the message but keeps the last status.
            if (lParam) status = *reinterpret_cast<const std::u16string*>(lParam);
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
};

CHeadlessSync::CHeadlessSync(Observer* observer)
    : m_observer(observer),
      m_monitor(std::make_unique<MonitorWnd>(*this)),
      m_progress(std::make_unique<ProgressWnd>(observer)) {}

CHeadlessSync::~CHeadlessSync() = default;

plat::HWND CHeadlessSync::MonitorWindow() { return m_monitor->Handle(); }

CSyncProgress& CHeadlessSync::ProgressWindow() { return *m_progress; }

void CHeadlessSync::SetLoginWindowOpen(bool open) {
    // Opening while already open keeps the same window, so its enable count and status stay.
    if (open && !m_login) m_login = std::make_unique<LoginWnd>();
    if (!open) m_login.reset();
}

bool CHeadlessSync::LoginWindowOpen() const { return m_login != nullptr; }

int CHeadlessSync::LoginEnableCount() const { return m_login ? m_login->enabled : 0; }

std::u16string CHeadlessSync::LoginStatus() const { return m_login ? m_login->status : u""; }

plat::HWND CHeadlessSync::LoginWindow() { return m_login ? m_login->Handle() : nullptr; }

void CHeadlessSync::CloseLoginWindow() { m_login.reset(); }

bool CHeadlessSync::OpenBubbleTip(int slot, const std::u16string& title,
                                  const std::u16string& text) {
    // The slot is kept so CloseBubbleTips can tell the chain each tip went; no tip window is made,
    // so this never fails.
    m_openTips.push_back(slot);
    m_tips.push_back(text);
    if (m_observer) m_observer->BubbleTip(title, text);
    return true;
}

void CHeadlessSync::CloseBubbleTips() {
    // Without an attached chain the slots are still dropped.
    for (int slot : m_openTips)
        if (m_sync) m_sync->BubbleTipClosed(slot);
    m_openTips.clear();
}

void CHeadlessSync::OnEvent(plat::WPARAM wParam, plat::LPARAM lParam) {
    m_events.push_back(lParam);
    if (m_sync)
        m_sync->OnSyncEvent(wParam, lParam);
    else
        DecodeSyncEvent(wParam, lParam);  // nobody to hand it to: its text goes
    // An error after WM_AB_LOGGEDIN does not count as failure, because Run returns kSignedIn
    // first.
    if (lParam == EVENT_ERROR && !m_signedIn) m_failed = true;
    if (!m_keepTips) CloseBubbleTips();
}

CHeadlessSync::Outcome CHeadlessSync::Run(uint32_t limitMs) {
    const uint64_t end = plat::TickCount64() + limitMs;
    // Both flags are reset so a second Run does not end on the previous chain's outcome.
    m_signedIn = m_failed = false;
    for (;;) {
        // A false return from pumping ends the run as kStopped.
        if (!plat::PumpWaitingMessages()) return kStopped;
        if (m_signedIn) return kSignedIn;
        if (m_failed) return kFailed;
        // A worker posts its last message before it counts as done, so once
        // none runs, what is queued now is all that will ever come.
        if (CThread::RunningWorkers() == 0) {
            plat::MSG msg;
            // With no worker left, an empty queue means nothing will ever arrive; a waiting
            // message loops back to be pumped.
            if (!plat::PeekMessage(msg, nullptr, 0, 0, plat::PM_NOREMOVE)) return kStopped;
            continue;
        }
        const uint64_t now = plat::TickCount64();
        if (now >= end) return kTimedOut;
        // Waits at most 50 ms so the worker count is checked again; with 120 ms left it waits 50,
        // with 30 left it waits 30.
        plat::WaitMessage(uint32_t(std::min<uint64_t>(end - now, 50)));
    }
}
