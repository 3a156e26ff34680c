/*
 * Draws the windows of another program from their PartStyle. WindowProc sends WM_PAINT to Paint,
 * which picks a drawing by the style's look and draws the style's shown text, or the window title
 * when shown is empty. Toolbar and ribbon layouts are packed into that one string with '|' between
 * pieces, and Split takes them apart by advancing an offset the caller holds. Every look fills the
 * whole client area, so background erasing is turned off, and WM_SETTEXT invalidates the window so
 * a new title is repainted.
 */
#include "tools/mailprograms/ForeignWindow.h"

#include <algorithm>

#include "platform/window/Paint.h"
#include "platform/window/WindowDefs.h"

namespace mailprog {

using namespace plat;

// The font is a function-local static, built on the first call and shared by every part after
// that.
const Font& PartFont() {
    static const Font f(u"宋体", 13);
    return f;
}

namespace {

// Subtracts `by` from each channel and clamps at 0; for example RGB(240, 240, 20) darker by 30
// gives RGB(210, 210, 0).
COLORREF Darker(COLORREF c, int by) {
    return RGB(std::max(0, GetRValue(c) - by), std::max(0, GetGValue(c) - by),
               std::max(0, GetBValue(c) - by));
}

// Returns the text from `from` up to the next '|' and moves `from` past that bar; the last piece
// sets `from` to size() + 1, which ends the callers' `from <= size()` loops. Tracing "A||B" gives
// "A" (from 2), "" (from 3), then "B" (from 5).
std::u16string Split(std::u16string_view text, size_t& from) {
    size_t bar = text.find(u'|', from);
    std::u16string piece(
        text.substr(from, bar == std::u16string_view::npos ? text.npos : bar - from));
    from = bar == std::u16string_view::npos ? text.size() + 1 : bar + 1;
    return piece;
}

void DrawButtonFace(Canvas& dc, const RECT& r, std::u16string_view text) {
    Path p;
    p.RoundRect(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1, 2);
    dc.FillPath(p, Brush::Vertical(r.top, r.bottom, RGB(253, 253, 253), RGB(232, 234, 238)));
    dc.StrokePath(p, Brush::Solid(RGB(172, 176, 184)), 1);
    dc.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                RGB(30, 30, 30));
}

void DrawToolbar(Canvas& dc, const RECT& r, std::u16string_view items, COLORREF bg) {
    dc.FillPath(Path().Rect(0, 0, r.Width(), r.Height()),
                Brush::Vertical(0, r.Height(), RGB(252, 252, 252), bg));
    dc.DrawLine(0, r.bottom - 1, r.right, r.bottom - 1, Darker(bg, 30));
    int x = 8;
    // Items are '|'-separated labels laid out left to right from x = 8.
    for (size_t from = 0; from <= items.size();) {
        std::u16string item = Split(items, from);
        if (item.empty()) {  // an empty item leaves room, as for a plug-in's button
            // Only an empty item in the middle leaves a 30 px gap. A trailing '|' or an empty
            // string yields a last empty piece with from = size() + 1, which adds nothing, so
            // "A||B" gets a gap but "A|" does not.
            if (from <= items.size()) x += 30;
            continue;
        }
        // Each button is the text width plus 18 px, inset 4 px from the top and bottom, and the
        // next button starts 6 px after it.
        int w = dc.GetTextExtent(item, PartFont()).cx + 18;
        RECT b{x, 4, x + w, r.Height() - 4};
        dc.FrameRect(b, Darker(bg, 18));
        dc.DrawText(item, b, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                    RGB(40, 40, 40));
        x += w + 6;
    }
}

// Tabs on the first line, the groups of the chosen tab below.
void DrawRibbon(Canvas& dc, const RECT& r, std::u16string_view layout) {
    dc.FillSolidRect(r, RGB(255, 255, 255));
    RECT tabs{0, 0, r.right, 26};
    dc.FillSolidRect(tabs, RGB(43, 87, 154));
    size_t from = 0;
    // The first piece is the tab list, separated by spaces; every later piece is a group written
    // as "name:cmd,cmd".
    std::u16string tabList = Split(layout, from);
    int x = 10, i = 0;
    for (size_t t = 0; t <= tabList.size(); ++i) {
        size_t space = tabList.find(u' ', t);
        std::u16string tab =
            tabList.substr(t, space == std::u16string::npos ? std::u16string::npos : space - t);
        t = space == std::u16string::npos ? tabList.size() + 1 : space + 1;
        int w = dc.GetTextExtent(tab, PartFont()).cx + 22;
        RECT tr{x, 3, x + w, 26};
        // The second tab (i == 1) is drawn as the chosen one: a white background with blue text.
        if (i == 1) dc.FillSolidRect(tr, RGB(255, 255, 255));
        dc.DrawText(tab, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                    i == 1 ? RGB(43, 87, 154) : RGB(255, 255, 255));
        x += w;
    }
    dc.FillSolidRect({0, 26, r.right, r.bottom}, RGB(245, 246, 247));
    dc.DrawLine(0, r.bottom - 1, r.right, r.bottom - 1, RGB(210, 210, 210));
    x = 8;
    while (from <= layout.size()) {
        std::u16string group = Split(layout, from);
        // Split has already moved `from` on, so skipping an empty group cannot loop forever.
        if (group.empty()) continue;
        size_t colon = group.find(u':');
        std::u16string name = group.substr(0, colon);
        std::u16string cmds = colon == std::u16string::npos ? u"" : group.substr(colon + 1);
        int gx = x, cy = 34;
        int width = 0;
        for (size_t c = 0; c <= cmds.size();) {
            size_t comma = cmds.find(u',', c);
            std::u16string cmd =
                cmds.substr(c, comma == std::u16string::npos ? std::u16string::npos : comma - c);
            c = comma == std::u16string::npos ? cmds.size() + 1 : comma + 1;
            int w = dc.GetTextExtent(cmd, PartFont()).cx + 16;
            RECT br{gx, cy, gx + w, cy + 56};
            Path p;
            p.RoundRect(br.left + 0.5, br.top + 0.5, br.Width() - 1, br.Height() - 1, 3);
            dc.FillPath(p, Brush::Solid(RGB(255, 255, 255)));
            dc.StrokePath(p, Brush::Solid(RGB(214, 218, 224)), 1);
            // The icon is a 20 by 20 square, centred across the button near its top.
            dc.FillSolidRect({gx + w / 2 - 10, cy + 7, gx + w / 2 + 10, cy + 27},
                             RGB(74, 128, 196));
            dc.DrawText(cmd, {gx, cy + 32, gx + w, cy + 52},
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                        RGB(40, 40, 40));
            gx += w + 4;
            // The width includes the 4 px gap after the last command; for commands 50 and 60 wide
            // it is 118.
            width = gx - x;
        }
        dc.DrawText(name, {x, r.bottom - 22, x + std::max(width, 40), r.bottom - 4},
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                    RGB(110, 110, 110));
        // Each group takes at least 40 px. With the 118 above, the next group starts at x + 128
        // and its separator is drawn at x + 122.
        x += std::max(width, 40) + 10;
        dc.DrawLine(x - 6, 32, x - 6, r.bottom - 6, RGB(214, 214, 214));
    }
}

}  // namespace

LRESULT ForeignWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Returns 1 to report the background as erased, since Paint covers it.
            return 1;
        case WM_SETTEXT: {
            // The base class stores the new title first, so the repaint Paint reads picks it up.
            LRESULT r = Window::WindowProc(message, wParam, lParam);
            InvalidateRect(m_hWnd, nullptr, true);
            return r;
        }
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

void ForeignWindow::Paint() {
    PaintDC pdc(m_hWnd);
    if (!pdc.IsValid()) return;
    Canvas& dc = pdc.Dc();
    RECT r;
    GetClientRect(m_hWnd, r);
    // A non-empty shown text takes precedence, so the title itself is drawn only when shown is
    // empty.
    std::u16string text = m_style.shown.empty() ? GetWindowText(m_hWnd) : m_style.shown;
    switch (m_style.look) {
        case PartLook::Panel:
        // Hidden is drawn like Panel, with its background colour and nothing else.
        case PartLook::Hidden:
            dc.FillSolidRect(r, m_style.background);
            break;
        case PartLook::Caption:
            dc.FillSolidRect(r, m_style.background);
            dc.DrawText(text, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                        RGB(30, 30, 30));
            break;
        case PartLook::Button:
            dc.FillSolidRect(r, m_style.background);
            DrawButtonFace(dc, r, text);
            break;
        case PartLook::Toolbar:
            DrawToolbar(dc, r, text, m_style.background);
            break;
        case PartLook::Ribbon:
            DrawRibbon(dc, r, text);
            break;
    }
}

}  // namespace mailprog
