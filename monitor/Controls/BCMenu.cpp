/*
 * Owner-drawn popup menus: a list of items with state flags, a popup window of class "#32768" that
 * paints them and turns mouse and keys into highlight moves and picks, and TrackPopupMenu, which
 * runs that window in a modal loop. The menus being tracked on a thread form a chain through
 * t_open and m_outer, innermost first, and NoticePress walks it to cancel them all when a press
 * lands outside every popup. End stores the result and ends the loop. TrackPopupMenu then unwinds
 * the chain, restores the focus, and either returns the id or posts WM_COMMAND.
 */
#include "monitor/Controls/BCMenu.h"

#include <algorithm>

#include "monitor/Controls/SkinDrawing.h"
#include "monitor/Controls/Wnd.h"
#include "platform/window/WindowDefs.h"
#include "platform/window/Paint.h"

using namespace plat;

namespace {

// The innermost menu whose TrackPopupMenu is running on this thread; each tracked menu's m_outer
// points to the one that was open when it started.
thread_local BCMenu* t_open = nullptr;

// kGutter is the left strip holding check marks, kRightPad the room right of the text; a 60-px
// label gives 60 + 28 + 8 + 24 = 120 px of width.
constexpr int kGutter = 28, kRightPad = 24;

}  // namespace

// The popup window of an open menu, class "#32768" as the system's menus.
class CMenuWindow : public CWnd {
public:
    explicit CMenuWindow(BCMenu& menu) : m_menu(menu) {}
    using plat::Window::EndModalLoop;

protected:
    // Every case handled here returns without reaching CWnd; only unlisted messages fall through
    // to it.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_PAINT:
                Paint();
                return 0;
            case WM_MOUSEMOVE: {
                // ItemAt gives -1 over separators and below the last item, so moving there clears
                // the highlight.
                int i = m_menu.ItemAt(GET_Y_LPARAM(lParam));
                if (i != m_menu.m_highlight) {
                    m_menu.m_highlight = i;
                    InvalidateRect(m_hWnd, nullptr, false);
                }
                return 0;
            }
            case WM_LBUTTONUP: {
                int i = m_menu.ItemAt(GET_Y_LPARAM(lParam));
                // A release over a greyed item, a separator or empty space is ignored, and the
                // menu stays open.
                if (i >= 0 && m_menu.m_items[size_t(i)].IsEnabled())
                    m_menu.End(m_menu.m_items[size_t(i)].id);
                return 0;
            }
            case WM_KEYDOWN:
                switch (wParam) {
                    case VK_DOWN:
                        m_menu.MoveHighlight(1);
                        return 0;
                    case VK_UP:
                        m_menu.MoveHighlight(-1);
                        return 0;
                    case VK_RETURN:
                        // Enter with no highlight, or with the highlight on a disabled item, does
                        // nothing.
                        if (m_menu.m_highlight >= 0 &&
                            m_menu.m_items[size_t(m_menu.m_highlight)].IsEnabled())
                            m_menu.End(m_menu.m_items[size_t(m_menu.m_highlight)].id);
                        return 0;
                    case VK_ESCAPE:
                        // An id of 0 means cancelled: TrackPopupMenu returns 0 and posts nothing.
                        m_menu.End(0);
                        return 0;
                    default:
                        // All other keys are swallowed while the menu is open.
                        return 0;
                }
            default:
                return CWnd::OnMessage(message, wParam, lParam);
        }
    }

private:
    void Paint() {
        PaintDC dc(m_hWnd);
        if (!dc.IsValid()) return;
        Canvas& c = dc.Dc();
        RECT r;
        GetClientRect(m_hWnd, r);
        c.FillSolidRect(r, RGB(255, 255, 255));
        c.FillSolidRect({0, 0, kGutter, r.bottom}, RGB(241, 245, 250));
        // Rows start at y = 2, the same top that ItemAt uses, so painting and hit-testing agree;
        // change both together.
        int y = 2;
        const Font& font = ExDefaultFont();
        for (size_t i = 0; i < m_menu.m_items.size(); ++i) {
            const BCMenu::Item& it = m_menu.m_items[i];
            if (it.IsSeparator()) {
                c.FillSolidRect({kGutter + 4, y + 3, r.right - 4, y + 4}, RGB(218, 225, 234));
                y += BCMenu::kSeparatorHeight;
                continue;
            }
            RECT row{2, y, r.right - 2, y + BCMenu::kItemHeight};
            // A disabled item never looks highlighted, even when m_highlight points at it.
            bool hot = int(i) == m_menu.m_highlight && it.IsEnabled();
            if (hot) {
                Path p;
                p.RoundRect(row.left + 0.5, row.top + 0.5, row.Width() - 1, row.Height() - 1, 3);
                c.FillPath(p, Brush::Solid(RGB(221, 234, 251)));
                c.StrokePath(p, Brush::Solid(RGB(140, 180, 232)), 1);
            }
            COLORREF ink = it.IsEnabled() ? RGB(42, 47, 53) : RGB(160, 166, 174);
            if (it.flags & MF_CHECKED) {
                Path tick;
                // The tick is centred in the gutter: cx = 14 and cy = y + 12 for a 24-px row.
                double cx = kGutter / 2.0, cy = y + BCMenu::kItemHeight / 2.0;
                tick.MoveTo(cx - 4, cy).LineTo(cx - 1.2, cy + 3).LineTo(cx + 4.5, cy - 3.5);
                c.StrokePath(tick, Brush::Solid(it.IsEnabled() ? RGB(47, 115, 204) : ink), 1.8);
            }
            c.DrawText(it.text, {kGutter + 8, y, r.right - 8, y + BCMenu::kItemHeight},
                       DT_SINGLELINE | DT_VCENTER | DT_LEFT, font, ink);
            y += BCMenu::kItemHeight;
        }
        // The frame is drawn last so nothing paints over the border.
        c.FrameRect(r, RGB(160, 176, 198));
    }

    BCMenu& m_menu;
};

BCMenu::BCMenu() {
    // The observer forwards presses to NoticePress only while some menu is open on this thread.
    SetPressObserver([](HWND pressed) {
        if (IsAnyOpen()) NoticePress(pressed);
    });
}
BCMenu::~BCMenu() {
    // Destroying a menu while it is tracked cancels it, so its modal loop ends.
    if (m_open) End(0);
}

void BCMenu::AppendMenu(UINT flags, UINT id, std::u16string_view text) {
    m_items.push_back({id, std::u16string(text), flags});
}

bool BCMenu::InsertMenu(UINT position, UINT flags, UINT id, std::u16string_view text) {
    size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        at = std::min<size_t>(position, m_items.size());
    } else {
        // By command, `position` is an id, and any item with that id matches, separators included.
        auto it = std::find_if(m_items.begin(), m_items.end(),
                               [position](const Item& i) { return i.id == position; });
        if (it == m_items.end()) return false;
        at = size_t(it - m_items.begin());
    }
    // MF_BYPOSITION is stripped, so stored flags hold only state bits. On three items, position 1
    // inserts at index 1, and position 9 is clamped to 3, which appends.
    m_items.insert(m_items.begin() + long(at), {id, std::u16string(text), flags & ~UINT(MF_BYPOSITION)});
    return true;
}

const BCMenu::Item* BCMenu::FindItem(UINT id) const {
    for (const auto& i : m_items)
        if (!i.IsSeparator() && i.id == id) return &i;
    return nullptr;
}

int BCMenu::CheckMenuItem(UINT id, UINT check) {
    for (auto& i : m_items)
        if (!i.IsSeparator() && i.id == id) {
            // `before` is MF_CHECKED (8) or 0; only the check bit of `check` is used, and the
            // lookup is always by id.
            int before = int(i.flags & MF_CHECKED);
            i.flags = (i.flags & ~UINT(MF_CHECKED)) | (check & MF_CHECKED);
            return before;
        }
    return -1;
}

int BCMenu::EnableMenuItem(UINT id, UINT enable) {
    for (auto& i : m_items)
        if (!i.IsSeparator() && i.id == id) {
            // Passing MF_ENABLED (0) clears both the grey and the disabled bit.
            int before = int(i.flags & (MF_GRAYED | MF_DISABLED));
            i.flags = (i.flags & ~UINT(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
            return before;
        }
    return -1;
}

int BCMenu::ItemAt(int y) const {
    int top = 2;
    for (size_t i = 0; i < m_items.size(); ++i) {
        int h = m_items[i].IsSeparator() ? kSeparatorHeight : kItemHeight;
        // For [item, separator, item], item 0 spans y 2–25, the separator 26–32 and item 2 33–56,
        // so y = 30 gives -1 and y = 40 gives 2.
        if (y >= top && y < top + h) return m_items[i].IsSeparator() ? -1 : int(i);
        top += h;
    }
    return -1;
}

void BCMenu::MoveHighlight(int step) {
    int n = int(m_items.size());
    if (n == 0) return;
    int i = m_highlight;
    for (int k = 0; k < n; ++k) {
        // With no highlight, Up starts at the last item and Down at index 0, since (-1 + 1 + n) %
        // n = 0. At most n steps are tried, so the loop ends even when nothing is enabled.
        i = (i < 0 && step < 0) ? n - 1 : (i + step + n) % n;
        if (m_items[size_t(i)].IsEnabled()) break;
    }
    m_highlight = i;
    // m_window exists only while the menu is tracked.
    if (m_window) InvalidateRect(m_window->GetSafeHwnd(), nullptr, false);
}

BCMenu* BCMenu::OpenMenu() { return t_open; }

HWND BCMenu::PopupWindow() const { return m_window ? m_window->GetSafeHwnd() : nullptr; }

void BCMenu::End(UINT id) {
    // A second End after the first is ignored, so the first result stands.
    if (!m_open) return;
    m_result = id;
    m_open = false;
    if (m_window) m_window->EndModalLoop(0);
}

bool BCMenu::PickItem(UINT id) {
    const Item* item = FindItem(id);
    if (!m_open || !item || !item->IsEnabled()) return false;
    End(id);
    return true;
}

void BCMenu::Cancel() { End(0); }

void BCMenu::NoticePress(HWND target) {
    // A press inside any popup in the chain is left alone; otherwise every menu in the chain is
    // ended, and each loop unwinds in turn.
    for (BCMenu* m = t_open; m; m = m->m_outer)
        if (m->PopupWindow() == target) return;
    for (BCMenu* m = t_open; m; m = m->m_outer) m->End(0);
}

UINT BCMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner) {
    // A menu already being tracked, or an empty one, returns 0 without showing.
    if (m_open || m_items.empty()) return 0;
    const Font& font = ExDefaultFont();
    int width = 120, height = 4;
    for (const auto& i : m_items) {
        height += i.IsSeparator() ? kSeparatorHeight : kItemHeight;
        if (!i.IsSeparator()) width = std::max(width, MeasureText(i.text, font).cx + kGutter + 8 + kRightPad);
    }
    // These flags make the point the right or bottom edge instead of the top-left corner.
    if (flags & TPM_RIGHTALIGN) x -= width;
    if (flags & TPM_BOTTOMALIGN) y -= height;
    // Kept on the screen.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));

    m_window = std::make_unique<CMenuWindow>(*this);
    if (!m_window->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"#32768", u"", WS_POPUP | WS_VISIBLE,
                            x, y, width, height, owner)) {
        m_window.reset();
        return 0;
    }
    m_open = true;
    m_result = 0;
    m_highlight = -1;
    // The menu is pushed onto the chain before the loop, so a menu opened from inside it sees it
    // as outer.
    m_outer = t_open;
    t_open = this;
    // The previous focus is saved so keys reach the popup during the loop and go back afterwards.
    HWND before = GetFocus();
    SetFocus(m_window->GetSafeHwnd());
    {
        CModalScope scope;
        m_window->RunModalLoop();
    }
    // The chain is popped only after the loop has returned, restoring the outer menu as innermost.
    t_open = m_outer;
    m_outer = nullptr;
    m_open = false;
    m_window.reset();
    // Focus is returned only if the earlier window still exists.
    if (before && IsWindow(before)) SetFocus(before);
    UINT picked = m_result;
    if (flags & TPM_RETURNCMD) return picked;
    // Nothing is posted when the menu was cancelled, with TPM_NONOTIFY, or without an owner.
    if (picked && !(flags & TPM_NONOTIFY) && owner) PostMessage(owner, WM_COMMAND, picked, 0);
    return picked ? 1 : 0;
}
