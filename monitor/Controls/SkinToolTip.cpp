/*
 * Shows a topmost popup with a single text once the mouse rests inside the tool rectangle. Three
 * timers on the tip window drive it: a one-shot show delay, a hide-after limit and a short watch
 * that polls the cursor. The owner passes its mouse and key messages through RelayEvent, which
 * arms the show timer once per rest and hides the tip on presses or on leaving. m_pending marks a
 * waiting show so that later moves do not restart the delay, and Hide clears it along with every
 * timer.
 */
#include "monitor/Controls/SkinToolTip.h"

#include <algorithm>

#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"
#include "platform/window/Paint.h"

using namespace plat;

namespace {
// Timer ids on the tip's own window; Hide kills all three.
constexpr uintptr_t kShowTimer = 1, kHideTimer = 2, kWatchTimer = 3;
}

bool CSkinToolTip::Create(HWND owner) {
    m_owner = owner;
    // The window starts hidden and zero-sized; Show gives it a size and position each time.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"tooltips_class32", u"", WS_POPUP, 0, 0, 0,
                    0, owner) != nullptr;
}

bool CSkinToolTip::IsShown() const { return m_hWnd && IsWindowVisible(m_hWnd); }

void CSkinToolTip::SetTool(const RECT& rect, std::u16string_view text) {
    // A new rectangle or text hides the tip, so the new text waits the full delay again; setting
    // the same tool again keeps a shown tip.
    bool changed = m_text != text || !(m_rect == rect);
    m_rect = rect;
    m_text = text;
    if (changed) Hide();
}

void CSkinToolTip::RelayEvent(const MSG& msg) {
    if (!m_hWnd) return;
    switch (msg.message) {
        case WM_MOUSEMOVE: {
            POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // Messages from child windows carry the child's client coordinates, so they are
            // converted to the owner's to match m_rect.
            if (msg.hwnd != m_owner) {
                ClientToScreen(msg.hwnd, pt);
                ScreenToClient(m_owner, pt);
            }
            bool inside = !m_text.empty() && PtInRect(m_rect, pt.x, pt.y);
            if (!inside) {
                Hide();
            } else if (!IsShown() && !m_pending) {
                m_pending = true;
                SetTimer(m_hWnd, kShowTimer, kShowDelayMs);
                // The watch polls the cursor itself, since the owner may stop getting moves once
                // the mouse leaves it.
                SetTimer(m_hWnd, kWatchTimer, kWatchMs);
            }
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
            Hide();
            break;
        default:
            break;
    }
}

bool CSkinToolTip::CursorInTool() const {
    POINT at;
    // The window under the cursor must be the owner itself, so a window covering the tool, or a
    // child control, gives false.
    if (!GetCursorPos(at) || WindowFromPoint(at) != m_owner) return false;
    ScreenToClient(m_owner, at);
    return PtInRect(m_rect, at.x, at.y);
}

void CSkinToolTip::Show() {
    // Checked again at show time, because the cursor may have left during the delay.
    if (m_text.empty() || !CursorInTool()) return Hide();
    SIZE s = MeasureText(m_text, ExDefaultFont());
    POINT at;
    GetCursorPos(at);
    // Below the cursor, kept on the screen: a long text would run off its edge.
    const int width = s.cx + 12, height = s.cy + 8;
    const int x = std::max(0, std::min(at.x, GetSystemMetrics(SM_CXSCREEN) - width));
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, at.y + 20, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_hWnd, nullptr, false);
    SetTimer(m_hWnd, kHideTimer, kHideAfterMs);
}

void CSkinToolTip::Hide() {
    if (!m_hWnd) return;
    m_pending = false;
    KillTimer(m_hWnd, kShowTimer);
    KillTimer(m_hWnd, kHideTimer);
    KillTimer(m_hWnd, kWatchTimer);
    if (IsWindowVisible(m_hWnd)) ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CSkinToolTip::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kShowTimer) {
                // Killed first, so each wait ends in one show.
                KillTimer(m_hWnd, kShowTimer);
                m_pending = false;
                Show();
            } else if (wParam == kHideTimer) {
                Hide();
            } else if (wParam == kWatchTimer && !CursorInTool()) {
                Hide();
            }
            return 0;
        case WM_PAINT: {
            PaintDC dc(m_hWnd);
            if (!dc.IsValid()) return 0;
            RECT r;
            GetClientRect(m_hWnd, r);
            dc.Dc().FillSolidRect(r, RGB(255, 255, 255));
            dc.Dc().FrameRect(r, RGB(118, 132, 152));
            dc.Dc().DrawText(m_text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX,
                             ExDefaultFont(), RGB(42, 47, 53));
            return 0;
        }
        default:
            return CWnd::OnMessage(message, wParam, lParam);
    }
}
