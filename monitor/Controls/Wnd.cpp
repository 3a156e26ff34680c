/*
 * Routes each input message a window of ours receives through the PreTranslateMessage of that
 * window and then of its parents before the window's own OnMessage, as a framework message loop
 * would. A thread-local depth keeps messages sent during such a walk from being walked again, and
 * CModalScope clears that depth for a message loop run inside a handler. CDialog builds on this:
 * it creates itself from a template and runs WM_INITDIALOG, takes Enter, Escape and Tab in its
 * pre-translation, and moves or sizes itself by the mouse under capture from StartTracking until
 * the button is released.
 */
#include "monitor/Controls/Wnd.h"

#include <atomic>

#include "platform/window/Clock.h"
#include "platform/window/DialogTemplate.h"
#include "platform/window/KeyState.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

// Messages sent while a pre-translation runs are not pre-translated again.
thread_local int t_walkDepth = 0;

// Raises the depth for the length of one walk and lowers it however the walk ends, an early return
// included.
struct WalkScope {
    WalkScope() { ++t_walkDepth; }
    ~WalkScope() { --t_walkDepth; }
};

}  // namespace

// Saves the depth and sets it to 0, so a loop started inside a walk (Enter reaching an OnOK that
// opens a modal dialog, say) has its messages pre-translated; the old depth returns when the scope
// ends.
CModalScope::CModalScope() : m_saved(t_walkDepth) { t_walkDepth = 0; }
CModalScope::~CModalScope() { t_walkDepth = m_saved; }

bool CWnd::PreTranslateMessage(MSG&) { return false; }

bool CWnd::IsInputMessage(UINT m) {
    // Keys, client mouse messages, and the non-client ones from the move through the left double
    // click.
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCLBUTTONDBLCLK);
}

bool CWnd::WalkPreTranslate(MSG& msg) {
    WalkScope scope;
    // IsWindow ends the walk at a handle that no longer names a window; a window that is not a
    // CWnd is passed over, but its parents are still climbed.
    for (HWND h = msg.hwnd; h && IsWindow(h);) {
        if (auto* w = dynamic_cast<CWnd*>(Window::FromHandle(h)))
            if (w->PreTranslateMessage(msg)) return true;
        // The walk stops after the first window without WS_CHILD, so it never goes from a
        // top-level window on to its owner.
        if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) break;
        h = GetParent(h);
    }
    return false;
}

namespace {
std::atomic<PressObserver> g_pressObserver{nullptr};
}  // namespace

void SetPressObserver(PressObserver observer) { g_pressObserver.store(observer); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Depth 0 means no walk is running on this thread; inside one, the message goes straight to
    // OnMessage.
    if (t_walkDepth == 0 && IsInputMessage(message)) {
        MSG msg;
        msg.hwnd = m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        // The MSG is filled as a message loop would fill it, time and cursor position included,
        // for handlers that read them.
        msg.time = ClockNow();
        GetCursorPos(msg.pt);
        // A press anywhere but on an open menu closes the menu first.
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN)
            if (PressObserver observer = g_pressObserver.load()) observer(m_hWnd);
        // A handler that took the message leaves OnMessage unrun, and the window answers 0.
        if (WalkPreTranslate(msg)) return 0;
    }
    return OnMessage(message, wParam, lParam);
}

LRESULT CWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

// --- CDialog ---------------------------------------------------------------------------------

bool CDialog::Create(HWND parent) {
    RegisterMonitorDialogTemplates();
    DialogTemplate t;
    // Fails when this object already has a window or no template is registered under its id.
    if (m_hWnd || !FindDialogTemplate(m_templateId, t)) return false;
    int x = 0, y = 0;
    if (!(t.style & WS_CHILD)) {
        RECT wa;
        GetWorkArea(wa);
        // A top-level dialog is centred on the work area: 1920 wide from 0 with a 400-wide
        // template gives x 760. A child template stays at 0,0 in its parent.
        x = wa.left + (wa.Width() - t.cx) / 2;
        y = wa.top + (wa.Height() - t.cy) / 2;
    }
    // Created without WS_VISIBLE, so WM_INITDIALOG runs on a hidden window.
    HWND h = CreateEx(t.exStyle, u"#32770", t.caption, t.style & ~uint32_t(WS_VISIBLE), x, y, t.cx,
                      t.cy, parent, 0);
    if (!h) return false;
    SendMessage(h, WM_INITDIALOG, 0, 0);
    // OnInitDialog may have destroyed the window; that counts as failure.
    if (!IsWindow(h)) return false;
    if (t.style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return true;
}

INT_PTR CDialog::DoModal(HWND parent) {
    if (!Create(parent)) return -1;
    // m_modal makes EndDialog end the loop instead of destroying the window, which is destroyed
    // here once RunModalLoop returns.
    m_modal = true;
    ShowWindow(m_hWnd, SW_SHOW);
    // The scope covers just the loop, so its messages are pre-translated even when DoModal was
    // reached from inside a walk.
    CModalScope scope;
    INT_PTR result = RunModalLoop();
    m_modal = false;
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int result) {
    if (m_modal)
        EndModalLoop(result);
    else
        DestroyWindow();
}

void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::PreTranslateMessage(MSG& msg) {
    // Only key presses count; Enter and Escape pressed in any child reach here through the walk
    // and end the dialog.
    if (msg.message != WM_KEYDOWN) return false;
    // The dialog manager's keys.
    switch (msg.wParam) {
        case VK_RETURN:
            OnOK();
            return true;
        case VK_ESCAPE:
            OnCancel();
            return true;
        case VK_TAB: {
            bool back = GetKeyState(VK_SHIFT) < 0;
            std::vector<HWND> stops;
            // Tab stops are the visible, enabled WS_TABSTOP children, in child order; with none,
            // the Tab is left to others.
            for (HWND c = GetWindow(m_hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                auto style = uint32_t(GetWindowLongPtr(c, GWL_STYLE));
                if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
                    stops.push_back(c);
            }
            if (stops.empty()) return false;
            HWND focus = GetFocus();
            size_t at = stops.size();
            for (size_t i = 0; i < stops.size(); ++i)
                if (stops[i] == focus || IsChild(stops[i], focus)) at = i;
            size_t next = at == stops.size() ? 0
                          : back           ? (at + stops.size() - 1) % stops.size()
                                           : (at + 1) % stops.size();
            SetFocus(stops[next]);
            return true;
        }
        default:
            return false;
    }
}

void CDialog::StartTracking(int mode) {
    // The start cursor and window rectangle are kept so each step offsets from the start, not from
    // the last step; the capture keeps mouse messages coming while the cursor is outside the
    // window.
    GetCursorPos(m_trackStart);
    GetWindowRect(m_hWnd, m_trackRect);
    m_trackMode = mode;
    SetCapture(m_hWnd);
}

bool CDialog::Track(UINT message) {
    if (message == WM_CAPTURECHANGED || message == WM_LBUTTONUP) {
        int mode = m_trackMode;
        m_trackMode = kTrackNone;
        // On WM_CAPTURECHANGED the capture is already gone, so only a button release lets it go;
        // the result says whether tracking had been on.
        if (message == WM_LBUTTONUP && GetCapture() == m_hWnd) ReleaseCapture();
        return mode != kTrackNone;
    }
    POINT now;
    GetCursorPos(now);
    int dx = now.x - m_trackStart.x, dy = now.y - m_trackStart.y;
    RECT r = m_trackRect;
    if (m_trackMode == kTrackMoving) {
        OffsetRect(r, dx, dy);
    } else {
        const int edge = m_trackMode - kTrackSizing;
        // Each sizing edge moves its own sides by the cursor's offset: WMSZ_TOPLEFT with dx 10 and
        // dy -5 moves the left side 10 right and the top 5 up.
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left += dx;
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right += dx;
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top += dy;
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
            r.bottom += dy;
        // WM_SIZING carries a pointer to r, so the dialog's own handler can change the rectangle
        // before it is applied.
        SendMessage(m_hWnd, WM_SIZING, WPARAM(edge), reinterpret_cast<LPARAM>(&r));
    }
    // Relative to the owner's client area for a child window.
    HWND parent = GetParent(m_hWnd);
    // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
    // rectangle is shifted there.
    if (parent && (GetWindowLongPtr(m_hWnd, GWL_STYLE) & WS_CHILD)) {
        POINT o{r.left, r.top};
        ScreenToClient(parent, o);
        OffsetRect(r, o.x - r.left, o.y - r.top);
    }
    SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
    return true;
}

LRESULT CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // While tracking, mouse moves, the release and a loss of capture go only to Track.
    if (m_trackMode != kTrackNone &&
        (message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_CAPTURECHANGED)) {
        Track(message);
        return 0;
    }
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_COMMAND:
            // lParam 0 means the command came from a menu or an accelerator, not a control; a
            // control's IDOK or IDCANCEL goes on to CWnd::OnMessage.
            if (lParam == 0 && LOWORD(wParam) == IDOK) {
                OnOK();
                return 0;
            }
            if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return 0;
            }
            break;
        // Closing the window counts as Cancel, which ends the dialog.
        case WM_CLOSE:
            OnCancel();
            return 0;
        case WM_NCLBUTTONDOWN:
            // A press on the caption starts moving the dialog.
            if (wParam == WPARAM(HTCAPTION)) {
                StartTracking(kTrackMoving);
                return 0;
            }
            break;
        case WM_SYSCOMMAND: {
            // The low four bits of a system command are masked off; for SC_SIZE they carry the
            // edge, which is added to kTrackSizing.
            WPARAM cmd = wParam & 0xFFF0;
            if (cmd == SC_MOVE) {
                StartTracking(kTrackMoving);
                return 0;
            }
            if (cmd == SC_SIZE && (wParam & 0xF) >= WMSZ_LEFT && (wParam & 0xF) <= WMSZ_BOTTOMRIGHT) {
                StartTracking(kTrackSizing + int(wParam & 0xF));
                return 0;
            }
            if (cmd == SC_CLOSE) {
                // Sent as WM_CLOSE so that it ends in OnCancel.
                SendMessage(m_hWnd, WM_CLOSE);
                return 0;
            }
            if (cmd == SC_MINIMIZE) {
                ShowWindow(m_hWnd, SW_MINIMIZE);
                return 0;
            }
            if (cmd == SC_RESTORE) {
                ShowWindow(m_hWnd, SW_RESTORE);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}
