/*
 * ForeignEdit is a self-drawn edit window whose text and selection live in m_edit, which gets the
 * first look at every message. Clicks and keys are turned into EM_SETSEL and EM_REPLACESEL calls
 * on that same handler, so typed input and messages from outside go through one path. Each change
 * invalidates the window without erasing it. Paint draws a white box whose frame turns blue on
 * focus, wraps multiline text, and scrolls a single line sideways so the caret stays in sight.
 */
#include "tools/mailprograms/ComposeParts.h"

#include <algorithm>

#include "platform/window/Paint.h"
#include "platform/window/WindowDefs.h"
#include "tools/mailprograms/ForeignWindow.h"

namespace mailprog {

using namespace plat;

LRESULT ForeignEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_edit.Handle(m_hWnd, message, wParam, lParam, result)) {
        // Only messages that change the text or the selection force a repaint; other handled
        // messages return as they are.
        if (message == WM_SETTEXT || message == EM_REPLACESEL || message == EM_SETSEL)
            InvalidateRect(m_hWnd, nullptr, false);
        return result;
    }
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Returning 1 skips the erase, since Paint fills the whole client area itself.
            return 1;
        case WM_LBUTTONDOWN:
            SetFocus(m_hWnd);
            // The same selection the End key sets.
            Select(-1, -1);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(m_hWnd, nullptr, false);
            return 0;
        case WM_CHAR:
            TypeChar(char16_t(wParam));
            return 0;
        case WM_KEYDOWN:
            Key(UINT(wParam));
            return 0;
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

void ForeignEdit::Select(int start, int end) {
    LRESULT r;
    m_edit.Handle(m_hWnd, EM_SETSEL, WPARAM(intptr_t(start)), end, r);
    InvalidateRect(m_hWnd, nullptr, false);
}

void ForeignEdit::Replace(std::u16string_view text) {
    std::u16string s(text);
    LRESULT r;
    m_edit.Handle(m_hWnd, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(s.c_str()), r);
    InvalidateRect(m_hWnd, nullptr, false);
}

// Ctrl+A selects everything through (0, -1). Other control characters and DEL are dropped, and
// printable ones replace the selection.
void ForeignEdit::TypeChar(char16_t c) {
    // Backspace and Enter are taken on key-down, as the keys they are.
    if (c == 0x01)  // Ctrl+A
        Select(0, -1);
    else if (c >= 0x20 && c != 0x7F)
        Replace(std::u16string(1, c));
}

void ForeignEdit::Key(UINT vk) {
    int start = m_edit.SelStart(), end = m_edit.SelEnd();
    int len = GetWindowTextLength(m_hWnd);
    switch (vk) {
        case VK_BACK:  // the selection, or the character before the caret
            // An empty selection is first widened one character back, so the replace with ""
            // deletes it. At position 0 the selection stays empty and nothing is deleted.
            if (start == end && start > 0) Select(start - 1, end);
            Replace(u"");
            break;
        case VK_RETURN:
            if (m_multiline) Replace(u"\r\n");
            break;
        case VK_DELETE:
            if (start == end && end < len) Select(start, end + 1);
            Replace(u"");
            break;
        case VK_LEFT:
            // An empty selection moves one left, stopping at 0; a selection collapses to its
            // start. E.g. 3..3 becomes 2..2, and 2..5 becomes 2..2.
            Select(std::max(0, start == end ? start - 1 : start),
                   std::max(0, start == end ? start - 1 : start));
            break;
        case VK_RIGHT:
            Select(std::min(len, start == end ? end + 1 : end),
                   std::min(len, start == end ? end + 1 : end));
            break;
        case VK_HOME:
            Select(0, 0);
            break;
        case VK_END:
            Select(-1, -1);
            break;
        default:
            break;
    }
}

void ForeignEdit::Paint() {
    PaintDC pdc(m_hWnd);
    if (!pdc.IsValid()) return;
    Canvas& dc = pdc.Dc();
    RECT r;
    GetClientRect(m_hWnd, r);
    bool focused = GetFocus() == m_hWnd;
    dc.FillSolidRect(r, RGB(255, 255, 255));
    dc.FrameRect(r, focused ? RGB(86, 140, 214) : RGB(190, 194, 200));
    std::u16string text = GetWindowText(m_hWnd);
    RECT inner = InflatedRect(r, -5, -3);
    // Saved so that RestoreDC drops the clip to the inner rectangle again.
    dc.SaveDC();
    dc.IntersectClipRect(inner);
    if (m_multiline) {
        dc.DrawText(text, inner, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX, PartFont(), RGB(20, 20, 20));
    } else {
        // A long line scrolls so that the caret stays in sight.
        int caret = dc.GetTextExtent(std::u16string_view(text).substr(0, size_t(m_edit.SelEnd())),
                                     PartFont())
                        .cx;
        // The line shifts left once the caret passes the inner width less 4; e.g. a width of 100
        // and a caret at 130 give a shift of 34.
        int shift = std::max(0, caret - (inner.Width() - 4));
        // The right edge is pushed far out so the single line is never cut by its rectangle; the
        // clip to inner does the cutting.
        RECT line{inner.left - shift, inner.top, inner.right + 4000, inner.bottom};
        dc.DrawText(text, line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, PartFont(),
                    RGB(20, 20, 20));
        if (focused) {
            int x = inner.left - shift + caret;
            int h = PartFont().Height() + 2;
            // The caret line is the font height plus 2, centred vertically in the inner rectangle.
            int top = inner.top + (inner.Height() - h) / 2;
            dc.DrawLine(x, top, x, top + h, RGB(0, 0, 0));
        }
    }
    dc.RestoreDC();
}

}  // namespace mailprog
