/*
 * Shows a label whose text is the window's own text. Each setter stores its value and repaints at
 * once, and a WM_SETTEXT also repaints. Painting first copies, when transparent, the parent's
 * surface pixels from under the label's position. It then draws the caption in its colour, or grey
 * when disabled, as one line with an ellipsis or as wrapped lines stacked from the top. Hit tests
 * answer HTTRANSPARENT, so mouse input goes to the parent.
 */
#include "monitor/Controls/ExStatic.h"

#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"
#include "platform/window/Paint.h"

using namespace plat;

bool CExStatic::Create(HWND parent, int id, int x, int y, int width, int height,
                       std::u16string_view text) {
    // A static text is no tab stop.
    return CreateEx(0, ClassName(), text, WS_CHILD | WS_VISIBLE, x, y, width, height, parent, id) !=
           nullptr;
}

// Before the window exists the text is dropped, and GetText returns an empty string.
void CExStatic::SetText(std::u16string_view text) {
    if (m_hWnd) SetWindowText(m_hWnd, text);
}

std::u16string CExStatic::GetText() const { return m_hWnd ? GetWindowText(m_hWnd) : u""; }

void CExStatic::SetTextColour(COLORREF c) {
    m_textColour = c;
    Redraw();
}

void CExStatic::SetAlign(Align a) {
    m_align = a;
    Redraw();
}

void CExStatic::SetMultiLine(bool on) {
    m_multiLine = on;
    Redraw();
}

void CExStatic::SetTransparent(bool on) {
    m_transparent = on;
    Redraw();
}

// Wrapping uses the client width; a single-line label gives one element, even for empty text.
std::vector<std::u16string> CExStatic::Lines() const {
    if (!m_multiLine) return {GetText()};
    return WrapText(GetText(), Client().right, m_font);
}

LRESULT CExStatic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            // The base handler stores the new text before the redraw, so the repaint shows it.
            LRESULT r = CSkinChild::OnMessage(message, wParam, lParam);
            Redraw();
            return r;
        }
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the clicks belong to the parent
        default:
            return CSkinChild::OnMessage(message, wParam, lParam);
    }
}

void CExStatic::Paint(Canvas& dc, const RECT& client) {
    if (m_transparent) {
        HWND parent = Parent();
        // Without a parent surface, `under` stays empty and nothing is copied behind the text.
        Bitmap under = HasWindowSurface(parent) ? GetWindowSurface(parent) : Bitmap();
        RECT r;
        // `r` is the label's rectangle in parent coordinates, so the copy starts at the parent
        // pixel directly beneath the label's top-left corner.
        if (under && GetWindowRectIn(m_hWnd, parent, r))
            dc.BitBlt(0, 0, client.right, client.bottom, under, r.left, r.top);
    }
    COLORREF colour = IsEnabled() ? m_textColour : kWidgetGreyText;
    uint32_t align = m_align == kCentre ? DT_CENTER : m_align == kRight ? DT_RIGHT : DT_LEFT;
    if (m_multiLine) {
        // Each line gets a row of the font's line height plus 2; with a height of 14, rows start
        // at y = 0, 16, 32.
        int y = 0, h = LineHeight(m_font) + 2;
        for (const auto& line : Lines()) {
            dc.DrawText(line, RECT{0, y, client.right, y + h}, align | DT_SINGLELINE | DT_NOPREFIX,
                        m_font, colour);
            y += h;
        }
    } else {
        dc.DrawText(GetText(), client,
                    align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, m_font,
                    colour);
    }
}
