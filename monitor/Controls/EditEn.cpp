/*
 * A single-line edit box that draws itself over the window's own text. The text lives in the
 * window; m_anchor and m_caret are indices into it, SelStart and SelEnd put them in order, and
 * m_scrollX is the pixel offset that KeepCaretVisible keeps around the caret. Every user edit ends
 * in ReplaceSelection, which writes through DefWindowProc so that the WM_SETTEXT case here does
 * not reset the caret, and then reports through OnUserChange. Text set by the program passes
 * through that case instead: it resets the caret and scroll and is not reported.
 */
#include "monitor/Controls/EditEn.h"

#include <algorithm>

#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {
constexpr int kPadding = 4;
// The hint starts this far right of the caret of the empty box, so that the
// caret does not stand on its first character.
constexpr int kHintIndent = 3;
}

CEditEn::CEditEn() = default;

// Without a window the text is empty and SetText does nothing.
std::u16string CEditEn::GetText() const { return m_hWnd ? GetWindowText(m_hWnd) : u""; }

void CEditEn::SetText(std::u16string_view text) {
    if (m_hWnd) SetWindowText(m_hWnd, text);
}

// A limit of 0 or below falls back to the default.
void CEditEn::SetLimitText(int limit) { m_limit = limit <= 0 ? 0x7FFE : limit; }

void CEditEn::SetReadOnly(bool on) {
    m_readOnly = on;
    Redraw();
}

void CEditEn::SetPasswordChar(char16_t c) {
    m_passwordChar = c;
    Redraw();
}

void CEditEn::SetTextColour(COLORREF c) {
    m_textColour = c;
    Redraw();
}

void CEditEn::SetDrawBorder(bool on) {
    m_drawBorder = on;
    Redraw();
}

// A start of -1 puts the caret at the end with nothing selected; an end of -1 means the end of the
// text; both are clamped. Example: on hello, SetSel(2, -1) selects 2..5 with the caret at 5.
void CEditEn::SetSel(int start, int end) {
    int len = int(GetText().size());
    if (start == -1) {
        m_anchor = m_caret = len;
    } else {
        if (end == -1) end = len;
        m_anchor = std::clamp(start, 0, len);
        m_caret = std::clamp(end, 0, len);
    }
    KeepCaretVisible();
    Redraw();
}

// Whenever the frame hands the focus here, the whole text is selected.
void CEditEn::OnTakeFocus(bool) { SetSel(0, -1); }

bool CEditEn::PreTranslateMessage(MSG& msg) {
    // With reporting off, the base class never sees the message and false is returned.
    return m_reportsKeys && CSkinChild::PreTranslateMessage(msg);
}

// A password shows one mask character per real character, so indices and widths stay aligned with
// the real text.
std::u16string CEditEn::DisplayText() const {
    std::u16string t = GetText();
    if (m_passwordChar) t.assign(t.size(), m_passwordChar);
    return t;
}

// The client area less 4 px on the left and right and 1 px at the top and bottom.
RECT CEditEn::TextRect() const {
    RECT c;
    GetClientRect(m_hWnd, c);
    return InflatedRect(c, -kPadding, -1);
}

// The pixel x of the boundary before index, measured from the start of the text and ignoring the
// scroll.
int CEditEn::TextX(int index) const {
    std::u16string t = DisplayText();
    index = std::clamp(index, 0, int(t.size()));
    return MeasureText(std::u16string_view(t).substr(0, size_t(index)), m_font).cx;
}

// Maps a client x to the nearest character boundary: a point left of a character's middle goes
// before that character. Example: with 10 px characters, no scroll and a left edge of 4, x = 18
// gives want 14. At i = 1 the middle is 5; at i = 2 it is 15, and 14 < 15, so 1 is returned.
int CEditEn::IndexAt(int x) const {
    std::u16string t = DisplayText();
    int want = x - TextRect().left + m_scrollX;
    int prev = 0;
    for (int i = 1; i <= int(t.size()); ++i) {
        int w = TextX(i);
        if (want < (prev + w) / 2) return i - 1;
        prev = w;
    }
    return int(t.size());
}

// Scrolls just enough to keep the caret inside the text rect, and never below 0. Example: with
// width 99, the caret at 130 and scroll 0, the scroll becomes 31.
void CEditEn::KeepCaretVisible() {
    if (!m_hWnd) return;
    int width = TextRect().Width() - 1;
    int x = TextX(m_caret);
    if (x - m_scrollX > width) m_scrollX = x - width;
    if (x < m_scrollX) m_scrollX = x;
    if (m_scrollX < 0) m_scrollX = 0;
}

// With extend, the anchor stays, so Shift grows the selection; otherwise the selection collapses
// onto the caret.
void CEditEn::MoveCaret(int to, bool extend) {
    int len = int(GetText().size());
    m_caret = std::clamp(to, 0, len);
    if (!extend) m_anchor = m_caret;
    KeepCaretVisible();
    Redraw();
}

// The room is the limit less the text that stays once the selection is gone. Example: with limit
// 10 and 9 characters of which 2 are selected, the room is 3, so typing abcd inserts abc. Returns
// false, with nothing changed, when the box is read-only or full.
bool CEditEn::InsertText(std::u16string_view text) {
    if (m_readOnly) return false;
    int len = int(GetText().size());
    int room = m_limit - (len - (SelEnd() - SelStart()));
    if (room <= 0) return false;
    ReplaceSelection(text.substr(0, size_t(std::min<int>(room, int(text.size())))), false);
    return true;
}

void CEditEn::ReplaceSelection(std::u16string_view with, bool deletion) {
    std::u16string t = GetText();
    int start = SelStart(), end = SelEnd();
    t.replace(size_t(start), size_t(end - start), with);
    // Going through DefWindowProc skips the WM_SETTEXT case below, which would reset the caret to
    // 0.
    DefWindowProc(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    m_anchor = m_caret = start + int(with.size());
    // Kept until the next user edit; LastEditWasDeletion reads it.
    m_lastWasDeletion = deletion;
    KeepCaretVisible();
    Redraw();
    OnUserChange();
}

// Sends both the command to the parent and the text-change notice to the frame.
void CEditEn::OnUserChange() {
    SendCommand(EN_CHANGE);
    NotifyParent(kChildTextChanged);
}

// Returns true for keys handled here and false to let the base class see them. Left and Right
// without Shift first collapse a selection to its edge.
bool CEditEn::OnKeyDown(UINT key) {
    bool shift = ShiftDown();
    int len = int(GetText().size());
    switch (key) {
        case VK_LEFT:
            if (!shift && SelStart() != SelEnd())
                MoveCaret(SelStart(), false);
            else
                MoveCaret(m_caret - 1, shift);
            return true;
        case VK_RIGHT:
            if (!shift && SelStart() != SelEnd())
                MoveCaret(SelEnd(), false);
            else
                MoveCaret(m_caret + 1, shift);
            return true;
        case VK_HOME:
            MoveCaret(0, shift);
            return true;
        case VK_END:
            MoveCaret(len, shift);
            return true;
        case VK_BACK:
            if (m_readOnly) return true;
            // With no selection, Backspace widens it by one character to the left and deletes it
            // through the same path as typing. At position 0 it does nothing.
            if (SelStart() == SelEnd()) {
                if (m_caret == 0) return true;
                m_anchor = m_caret - 1;
            }
            ReplaceSelection(u"", true);
            return true;
        case VK_DELETE:
            if (m_readOnly) return true;
            // Delete does the same to the right; at the end of the text nothing happens.
            if (SelStart() == SelEnd()) {
                if (m_caret >= len) return true;
                m_anchor = m_caret + 1;
            }
            ReplaceSelection(u"", true);
            return true;
        case VK_RETURN:
            ReportEnterEscape(false);
            return true;
        case VK_ESCAPE:
            ReportEnterEscape(true);
            return true;
        default:
            return false;
    }
}

LRESULT CEditEn::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            // Text set from outside resets selection and scroll, and no change is reported.
            LRESULT r = CSkinChild::OnMessage(message, wParam, lParam);
            m_anchor = m_caret = 0;
            m_scrollX = 0;
            Redraw();
            return r;
        }
        case EM_GETSEL: {
            // Full positions go out through the pointers; the packed result caps each one at
            // 0xFFFF.
            int s = SelStart(), e = SelEnd();
            if (wParam) *reinterpret_cast<uint32_t*>(wParam) = uint32_t(s);
            if (lParam) *reinterpret_cast<uint32_t*>(lParam) = uint32_t(e);
            return MAKELPARAM(std::min(s, 0xFFFF), std::min(e, 0xFFFF));
        }
        case EM_SETSEL:
            // wParam goes through intptr_t, so that -1 keeps its sign.
            SetSel(int(intptr_t(wParam)), int(lParam));
            return 0;
        case EM_REPLACESEL: {
            // Replaces the selection like a user edit, but without the limit or the read-only
            // check and without a notification; the deletion flag stays as it was.
            std::u16string_view with =
                lParam ? std::u16string_view(reinterpret_cast<const char16_t*>(lParam)) : u"";
            std::u16string t = GetText();
            int start = SelStart(), end = SelEnd();
            t.replace(size_t(start), size_t(end - start), with);
            DefWindowProc(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
            m_anchor = m_caret = start + int(with.size());
            KeepCaretVisible();
            Redraw();
            return 0;
        }
        case EM_LIMITTEXT:
            SetLimitText(int(wParam));
            return 0;
        case EM_GETLIMITTEXT:
            return m_limit;
        case EM_SETREADONLY:
            SetReadOnly(wParam != 0);
            return 1;
        case EM_SETPASSWORDCHAR:
            SetPasswordChar(char16_t(wParam));
            return 0;
        case WM_KEYDOWN:
            if (OnKeyDown(UINT(wParam))) return 0;
            break;
        case WM_CHAR: {
            char16_t c = char16_t(wParam);
            if (c == 1) {  // Ctrl+A
                SetSel(0, -1);
                return 0;
            }
            if (c < 0x20 || c == 0x7F) return 0;  // keys are handled on key-down
            // A refused character leaves the text and the selection unchanged.
            if (m_digitsOnly && (c < u'0' || c > u'9')) return 0;
            InsertText(std::u16string_view(&c, 1));
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // The focus is taken first. Shift+click extends from the anchor, and the capture keeps
            // a drag selecting even outside the box.
            if (GetFocus() != m_hWnd) SetFocus(m_hWnd);
            int at = IndexAt(GET_X_LPARAM(lParam));
            MoveCaret(at, (wParam & MK_SHIFT) != 0);
            m_dragging = true;
            SetCapture(m_hWnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_dragging) MoveCaret(IndexAt(GET_X_LPARAM(lParam)), true);
            return 0;
        case WM_LBUTTONUP:
            if (m_dragging && GetCapture() == m_hWnd) ReleaseCapture();
            m_dragging = false;
            return 0;
        case WM_LBUTTONDBLCLK:
            SetSel(0, -1);
            return 0;
        case WM_SETFOCUS:
            Redraw();
            SendCommand(EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus ends a drag; the selection is kept but drawn only while focused.
            m_dragging = false;
            Redraw();
            SendCommand(EN_KILLFOCUS);
            return 0;
        default:
            break;
    }
    return CSkinChild::OnMessage(message, wParam, lParam);
}

void CEditEn::SetCueBanner(std::u16string_view text) {
    m_cueBanner = text;
    Redraw();
}

// The background is filled only when the box is disabled or read-only; otherwise what lies below
// shows through. Everything is clipped to TextRect, so scrolled text stays inside the padding.
void CEditEn::Paint(Canvas& dc, const RECT& client) {
    bool enabled = IsEnabled();
    bool focused = GetFocus() == m_hWnd;
    if (!enabled || m_readOnly)
        dc.FillSolidRect(client, enabled ? m_backColour : kWidgetDisabledBack);
    if (m_drawBorder) dc.FrameRect(client, focused ? kSkinFocusBorderColour : kSkinBorderColour);
    RECT tr = TextRect();
    dc.SaveDC();
    dc.IntersectClipRect(tr);
    std::u16string t = DisplayText();
    int lineH = LineHeight(m_font);
    int top = tr.top + (tr.Height() - lineH) / 2;
    int x0 = tr.left - m_scrollX;
    if (focused && SelStart() != SelEnd()) {
        // The selection band is drawn only while focused.
        RECT sel{x0 + TextX(SelStart()), top, x0 + TextX(SelEnd()), top + lineH};
        dc.FillSolidRect(sel, RGB(51, 153, 255));
    }
    COLORREF colour = enabled ? m_textColour : kWidgetGreyText;
    // The hint shows while the box is empty, with or without focus.
    if (t.empty() && !m_cueBanner.empty())
        dc.DrawText(m_cueBanner, {tr.left + kHintIndent, top, tr.right, top + lineH},
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, m_font, kWidgetGreyText);
    // The line spans the whole text, shifted by the scroll; only the outer clip cuts it.
    RECT line{x0, top, x0 + TextX(int(t.size())) + 4, top + lineH};
    dc.DrawText(t, line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, m_font, colour);
    if (focused && SelStart() != SelEnd()) {
        // The selected part again, white on the selection.
        RECT sel{x0 + TextX(SelStart()), top, x0 + TextX(SelEnd()), top + lineH};
        dc.SaveDC();
        dc.IntersectClipRect(sel);
        dc.DrawText(t, line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, m_font,
                    RGB(255, 255, 255));
        dc.RestoreDC();
    }
    if (focused && !m_readOnly) {
        // The caret is a line at its boundary, drawn only while the box is focused and editable.
        int cx = x0 + TextX(m_caret);
        dc.DrawLine(cx, top, cx, top + lineH, kWidgetTextColour);
    }
    dc.RestoreDC();
}
