/*
 * Draws a task bar along the bottom of the simulated screen and a launcher menu that pops up above
 * it. A 500 ms timer drives Refresh, which gathers the visible, titled top-level windows into
 * buttons ordered by handle and repaints only when the buttons, the clock or the foreground window
 * changed. A click on the launcher area opens or closes the LauncherMenu. A click on a menu row
 * posts WM_APP + 1 to the bar, whose Launch asks the session to open a compose window for that
 * entry's request. Both windows refuse activation on a mouse press, so a click on them never takes
 * the foreground from the window a task button acts on.
 */
#include "tools/desktop/Taskbar.h"

#include <ctime>

#include "platform/window/TestDesktop.h"
#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Icon.h"
#include "platform/window/WindowDefs.h"
#include "platform/window/Paint.h"

namespace qndesk {

using namespace plat;

namespace {

// Layout in pixels: the launcher spans x 0..120, task buttons start at x 132 and are 200 wide with
// a 4 px gap, so the second starts at 336.
constexpr int kLauncherWidth = 120, kTaskWidth = 200, kMenuItemHeight = 30, kMenuWidth = 260;
constexpr int kTaskIcon = 16, kTaskPadding = 8;
constexpr uintptr_t kRefreshTimer = 1;
// How long the bar waits for a program to name its icon; a busy program keeps
// the icon it had.
constexpr uint32_t kIconQueryMs = 100;
constexpr LRESULT MA_NOACTIVATE = 3;

// Built once on first use and shared by the menu rows, the task titles and the clock.
const Font& BarFont() {
    static const Font f(u"宋体", 13);
    return f;
}

}  // namespace

// Built once; an entry's index is both its menu row and the wParam of WM_APP + 1, so this order
// ties each row to the request Launch sends.
const std::vector<Taskbar::Entry>& Taskbar::Entries() {
    using mailprog::Lang;
    static const std::vector<Entry> entries = {
        {u"Outlook 2016", {"outlook", 16, Lang::Simplified}},
        {u"Outlook 2013", {"outlook", 15, Lang::Simplified}},
        {u"Outlook 2010", {"outlook", 14, Lang::Simplified}},
        {u"Outlook 2007", {"outlook", 12, Lang::Simplified}},
        {u"Outlook 2003", {"outlook", 11, Lang::Simplified}},
        {u"Word 2003 邮件", {"word", 11, Lang::Simplified}},
        {u"Foxmail 7", {"foxmail7", 0, Lang::Simplified}},
        {u"Foxmail", {"foxmail", 0, Lang::Simplified}},
        {u"Foxmail (早期版本)", {"foxmail-old", 0, Lang::Simplified}},
        {u"闪电邮 FlashMail", {"flashmail", 0, Lang::Simplified}},
        {u"Outlook Express", {"oe", 0, Lang::Simplified}},
    };
    return entries;
}

// The launcher's menu: one row per mail program, above the launcher button.
class LauncherMenu : public Window {
public:
    explicit LauncherMenu(Taskbar& bar) : m_bar(bar) {}

    bool Open(uint32_t pid) {
        // Height is rows × 30 plus 8 px of margin, so with 11 entries it is 338 px; y puts the
        // menu's bottom edge on the bar's top edge.
        int h = int(Taskbar::Entries().size()) * kMenuItemHeight + 8;
        CREATESTRUCT cs;
        cs.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        cs.className = u"QnLauncherMenu";
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.x = 4;
        cs.y = kScreenHeight - kTaskbarHeight - h;
        cs.cx = kMenuWidth;
        cs.cy = h;
        // Created while a WindowProcessScope for `pid` is alive; OnClick passes the process id it
        // reads from the bar's own window.
        plat::WindowProcessScope inProcess(pid);
        return Create(cs) != nullptr;
    }
    // Client coordinates with a 4 px inset: row i spans y 4+30i to 4+30(i+1), so row 2 is 64..94.
    // Paint and MenuItemRect both use it, which keeps drawn rows and scripted click points
    // aligned.
    RECT ItemRect(size_t i) const {
        return {4, 4 + int(i) * kMenuItemHeight, kMenuWidth - 4, 4 + int(i + 1) * kMenuItemHeight};
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_MOUSEACTIVATE:
                return MA_NOACTIVATE;
            case WM_MOUSEMOVE: {
                int row = RowAt(GET_Y_LPARAM(lParam));
                // Repaints only when the highlighted row changes, not on every mouse move.
                if (row != m_hot) {
                    m_hot = row;
                    InvalidateRect(m_hWnd, nullptr, false);
                }
                return 0;
            }
            case WM_LBUTTONUP: {
                int row = RowAt(GET_Y_LPARAM(lParam));
                // Posted rather than handled here: the bar's Launch destroys this menu, so it must
                // run after this handler has returned.
                if (row >= 0) PostMessage(m_bar.Handle(), WM_APP + 1, WPARAM(row), 0);
                return 0;
            }
            case WM_PAINT:
                Paint();
                return 0;
            case WM_ERASEBKGND:
                // Paint fills the whole client area, so the background erase is skipped.
                return 1;
            default:
                return Window::WindowProc(message, wParam, lParam);
        }
    }

private:
    // For y = 70, (70 − 4) / 30 = 2, so row 2. Division truncates toward zero, so y 1..3 would
    // give row 0; the y >= 4 test sends them to −1, as it does for rows past the last entry.
    int RowAt(int y) const {
        int row = (y - 4) / kMenuItemHeight;
        return y >= 4 && row < int(Taskbar::Entries().size()) ? row : -1;
    }
    void Paint() {
        PaintDC pdc(m_hWnd);
        if (!pdc.IsValid()) return;
        Canvas& dc = pdc.Dc();
        RECT r;
        GetClientRect(m_hWnd, r);
        dc.FillSolidRect(r, RGB(250, 251, 253));
        dc.FrameRect(r, RGB(120, 130, 150));
        const auto& entries = Taskbar::Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            RECT ir = ItemRect(i);
            if (int(i) == m_hot) dc.FillSolidRect(ir, RGB(204, 226, 250));
            dc.FillSolidRect({ir.left + 10, ir.top + 8, ir.left + 24, ir.top + 22},
                             RGB(70, 120, 190));
            dc.DrawText(
                u"写邮件 - " + entries[i].caption, {ir.left + 34, ir.top, ir.right, ir.bottom},
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, BarFont(), RGB(20, 20, 20));
        }
    }

    Taskbar& m_bar;
    int m_hot = -1;
};

// Spans the full screen width at the bottom. The initial Refresh fills in the buttons before the
// first timer tick.
Taskbar::Taskbar(DesktopSession& session, uint32_t pid) : m_session(session) {
    CREATESTRUCT cs;
    cs.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    cs.className = u"Shell_TrayWnd";
    cs.style = WS_POPUP | WS_VISIBLE;
    cs.x = 0;
    cs.y = kScreenHeight - kTaskbarHeight;
    cs.cx = kScreenWidth;
    cs.cy = kTaskbarHeight;
    plat::WindowProcessScope inProcess(pid);
    Create(cs);
    SetTimer(m_hWnd, kRefreshTimer, 500);
    Refresh();
}

Taskbar::~Taskbar() {
    // The menu window goes before the bar it posts to.
    m_menu.reset();
    DestroyWindow();
}

HWND Taskbar::OpenMenu() const { return m_menu ? m_menu->Handle() : nullptr; }

// Accepts either the bare caption or the caption with the prefix drawn on the row. The client rect
// is shifted by the menu's client origin to get screen coordinates. Returns false when the menu is
// closed or no caption matches.
bool Taskbar::MenuItemRect(std::u16string_view caption, RECT& screen) const {
    if (!m_menu) return false;
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].caption != caption && u"写邮件 - " + entries[i].caption != caption) continue;
        screen = m_menu->ItemRect(i);
        POINT o{0, 0};
        ClientToScreen(m_menu->Handle(), o);
        OffsetRect(screen, o.x, o.y);
        return true;
    }
    return false;
}

LRESULT Taskbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONUP:
            OnClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_TIMER:
            Refresh();
            return 0;
        case WM_APP + 1:
            Launch(size_t(wParam));
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

void Taskbar::Refresh() {
    std::vector<Task> tasks;
    int x = kLauncherWidth + 12;
    // Walks the desktop's direct children, which are the top-level windows.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        uint32_t style = uint32_t(GetWindowLongPtr(w, GWL_STYLE));
        uint32_t ex = uint32_t(GetWindowLongPtr(w, GWL_EXSTYLE));
        // Skips hidden windows, tool windows (which include the bar and its menu), and windows
        // with a parent.
        if (!(style & WS_VISIBLE) || (ex & WS_EX_TOOLWINDOW) || GetParent(w)) continue;
        std::u16string title = GetWindowText(w);
        if (title.empty()) continue;
        // This rect is provisional; it is recomputed after the sort below.
        tasks.push_back({w, title, SmallIconOf(w), {x, 4, x + kTaskWidth, kTaskbarHeight - 4},
                         IsWindowFlashing(w)});
        x += kTaskWidth + 4;
    }
    // Oldest first, as the task bar adds them; z-order would reshuffle them on every click.
    std::sort(tasks.begin(), tasks.end(),
              [](const Task& a, const Task& b) { return a.hwnd < b.hwnd; });
    // Lays out again in sorted order: the third button starts at 132 + 2 × 204 = 540.
    x = kLauncherWidth + 12;
    for (Task& t : tasks) {
        t.rect = {x, 4, x + kTaskWidth, kTaskbarHeight - 4};
        x += kTaskWidth + 4;
    }
    std::time_t now = std::time(nullptr);
    char buf[8];
    // "HH:MM" is 5 characters plus the terminator, which fits the 8-byte buffer.
    std::strftime(buf, sizeof buf, "%H:%M", std::localtime(&now));
    std::u16string clock = Utf8ToUtf16(buf);
    // The menu closes when another window comes to the front.
    if (m_menu && GetForegroundWindow() != m_foregroundAtMenu) m_menu.reset();
    HWND fg = GetForegroundWindow();
    // Task's operator== ignores rect. Positions follow only from the order, so an equal list means
    // an equal layout. A new minute in the clock causes one repaint.
    if (tasks != m_tasks || clock != m_clock || fg != m_shownForeground) {
        m_tasks = std::move(tasks);
        m_clock = clock;
        m_shownForeground = fg;
        InvalidateRect(m_hWnd, nullptr, false);
    }
}

// Asks the window with a 100 ms limit. On a timeout or failure, a known window keeps the icon from
// the last refresh, and a window seen for the first time gets null.
HICON Taskbar::SmallIconOf(HWND hwnd) const {
    LRESULT icon = 0;
    if (SendMessageTimeout(hwnd, WM_GETICON, ICON_SMALL, 0, kIconQueryMs, icon))
        return reinterpret_cast<HICON>(icon);
    for (const Task& t : m_tasks)
        if (t.hwnd == hwnd) return t.icon;
    return nullptr;
}

void Taskbar::OnClick(int x, int y) {
    (void)y;
    // The y coordinate plays no part in this; the launcher is the area with x below 120. A second
    // click closes an open menu.
    if (x < kLauncherWidth) {
        if (m_menu) {
            m_menu.reset();
        } else {
            m_menu = std::make_unique<LauncherMenu>(*this);
            uint32_t pid = 0;
            GetWindowThreadProcessId(m_hWnd, &pid);
            // Recorded so Refresh can close the menu once another window comes to the front.
            m_foregroundAtMenu = GetForegroundWindow();
            // If the menu window cannot be created, the object is dropped so the next click tries
            // again.
            if (!m_menu->Open(pid)) m_menu.reset();
        }
        return;
    }
    // Any click outside the launcher closes the menu.
    m_menu.reset();
    // A button restores its minimised window, minimises the window in front,
    // and brings any other to the front.
    for (const Task& t : m_tasks) {
        // Buttons do not overlap, so at most one matches; clicks in the 4 px gaps do nothing.
        // IsWindow guards against windows gone since the last Refresh.
        if (x < t.rect.left || x >= t.rect.right || !IsWindow(t.hwnd)) continue;
        if (IsIconic(t.hwnd)) {
            // Brought to the front first, then told to restore itself.
            SetForegroundWindow(t.hwnd);
            PostMessage(t.hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        } else if (t.hwnd == GetForegroundWindow()) {
            PostMessage(t.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else {
            SetForegroundWindow(t.hwnd);
        }
    }
}

void Taskbar::Launch(size_t entry) {
    m_menu.reset();
    // An out-of-range index is ignored. Refresh runs at once rather than waiting up to 500 ms for
    // the timer.
    if (entry < Entries().size()) m_session.OpenCompose(Entries()[entry].request);
    Refresh();
}

void Taskbar::Paint() {
    PaintDC pdc(m_hWnd);
    if (!pdc.IsValid()) return;
    Canvas& dc = pdc.Dc();
    RECT r;
    GetClientRect(m_hWnd, r);
    dc.FillPath(Path().Rect(0, 0, r.Width(), r.Height()),
                Brush::Vertical(0, r.Height(), RGB(44, 52, 66), RGB(22, 28, 38)));
    dc.DrawLine(0, 0, r.right, 0, RGB(80, 92, 112));
    RECT launcher{4, 4, kLauncherWidth, kTaskbarHeight - 4};
    Path lp;
    lp.RoundRect(launcher.left, launcher.top, launcher.Width(), launcher.Height(), 4);
    dc.FillPath(
        lp, Brush::Vertical(launcher.top, launcher.bottom, RGB(72, 140, 222), RGB(36, 96, 178)));
    dc.DrawText(u"写邮件", launcher, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                Font(u"宋体", 14, FW_SEMIBOLD), RGB(255, 255, 255));
    HWND fg = GetForegroundWindow();
    for (const Task& t : m_tasks) {
        // Matches the live foreground window rather than m_shownForeground.
        bool front = t.hwnd == fg;
        // A window refused the front asks for attention in orange.
        dc.FillSolidRect(t.rect, front      ? RGB(78, 92, 116)
                                 : t.flashing ? RGB(214, 132, 38)
                                              : RGB(52, 62, 80));
        dc.FillSolidRect({t.rect.left, t.rect.bottom - 2, t.rect.right, t.rect.bottom},
                         front ? RGB(110, 170, 240) : RGB(70, 84, 106));
        // The title area is the button inset by 8 px on each side; the icon is centred vertically
        // in the button.
        RECT text = InflatedRect(t.rect, -kTaskPadding, 0);
        // Drawn at its own 16 x 16; a window without a small icon shows only its title.
        if (DrawIconEx(dc, text.left, t.rect.top + (t.rect.Height() - kTaskIcon) / 2, t.icon,
                       kTaskIcon, kTaskIcon))
            text.left += kTaskIcon + 6;
        dc.DrawText(t.title, text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, BarFont(),
                    RGB(235, 238, 244));
    }
    // Right-aligned in a 70 px strip that ends 10 px from the right edge.
    dc.DrawText(m_clock, {r.right - 80, 0, r.right - 10, r.bottom},
                DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, BarFont(), RGB(235, 238, 244));
}

}  // namespace qndesk
