/*
 * Builds and runs the skinned message box. The constructor keeps the text and caption, and reduces
 * the layout to 0, 1, 3 or 4. OnInitDialog picks a size class, wraps the text, sizes and centres
 * the window, and creates the controls. PlaceControls then labels, shows and places those controls
 * for the layout. PaintBackground draws the skin, the optional icon and the wrapped lines. Button
 * clicks, Enter and Escape all end in Answer, which posts a code to the owner rather than closing
 * the box.
 */
#include "monitor/Controls/MsgBoxDlg.h"

#include "monitor/Controls/SkinDrawing.h"
#include "platform/Path.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

// Any layout other than 1, 3 or 4 becomes 0. PlaceControls and Activate therefore only ever see
// those four values; a 2, for instance, gives the single-button box.
CMsgBoxDlg::CMsgBoxDlg(HWND owner, std::u16string_view text, std::u16string_view caption,
                       int layout, bool affirmativeDefault)
    : CExDialog(kTemplateId),
      m_owner(owner),
      m_text(text),
      m_caption(caption),
      m_layout(layout == 1 || layout == 3 || layout == 4 ? layout : 0),
      m_affirmativeDefault(affirmativeDefault) {}

const Bitmap& CMsgBoxDlg::IconStrip() {
    // A function-local static, so the file is read on the first call only and every box of the
    // process shares it. If loading leaves the bitmap null, PaintBackground skips the icon.
    static const Bitmap strip = Bitmap::LoadFile(JoinPath({ProgramFolder(), u"skin", u"mim_msgbox.png"}));
    return strip;
}

const Font& CMsgBoxDlg::TextFont() { return ExDefaultFont(); }

bool CMsgBoxDlg::OnInitDialog() {
    CExDialog::OnInitDialog();
    SetWindowIcons(m_hWnd, kProgramIconId);

    // Size class and lines.
    const Font& font = TextFont();
    bool hasIcon = m_sizeClass >= 1 && m_sizeClass <= 3;
    if (!hasIcon) m_sizeClass = 0;
    if (hasIcon && m_text.find(u'\n') == std::u16string::npos) {
        int w = MeasureText(m_text, font).cx;
        m_sizeClass = w <= 173 ? 1 : w <= 243 ? 2 : 3;
    }
    static const int wrapWidths[] = {310, 173, 243, 263};
    m_lines = WrapText(m_text, wrapWidths[m_sizeClass], font);
    static const int widths[] = {360, 270, 340, 360};
    m_width = widths[m_sizeClass];
    // The plain box grows 16 pixels per wrapped line, so three lines give 148. The icon classes
    // keep a fixed 150, and PaintBackground draws at most four lines there.
    m_height = m_sizeClass == 0 ? 100 + 16 * int(m_lines.size()) : 150;
    // The window is sized first and centred on the work area afterwards, because the centring uses
    // the final m_width and m_height.
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
    RECT wa;
    GetWorkArea(wa);
    SetWindowPos(m_hWnd, nullptr, wa.left + (wa.Width() - m_width) / 2,
                 wa.top + (wa.Height() - m_height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetRoundRegion(5, true);

    // An empty caption falls back to a fixed default title.
    m_title = m_caption.empty() ? std::u16string(u"提示") : m_caption;
    SetWindowText(m_hWnd, m_title);

    m_background = LoadPackImage(u"msgbox_bg.png");
    m_buttonImage = LoadPackImage(u"btn_normal.png");
    m_closeImage = LoadPackImage(u"btn_close.png");
    AddControl(m_yes, 1, kExPushButton);
    AddControl(m_no, 2, kExPushButton);
    AddControl(m_cancel, 3, kExPushButton);
    AddControl(m_close, 4, kExPushButton);
    AddControl(m_titleText, 5, kExStaticText);
    // The three answer buttons each take four frames of one shared button image; the close button
    // takes three frames of its own image.
    for (CExControl* b : {&m_yes, &m_no, &m_cancel}) {
        SetImageStrip(*b, m_buttonImage, 0, 0, 4);
        b->m_drawsFocusRect = true;
    }
    SetImageStrip(m_close, m_closeImage, 0, 0, 3);
    m_close.SetTooltip(u"关闭");
    m_titleText.SetFont(12, FW_SEMIBOLD, false, false, u"宋体");
    m_titleText.SetColours(kSkinTitleColour, kSkinTitleColour);
    m_titleText.SetCaption(m_title);
    PlaceControls(m_width, m_height);

    // Yes or OK takes the focus unless a negative default was asked for: then Cancel in layout 1,
    // and No in layouts 3 and 4. Only visible buttons get tab stops, which relies on PlaceControls
    // having set m_visible.
    CExControl* focus = &m_yes;
    if (m_layout == 1 && !m_affirmativeDefault) focus = &m_cancel;
    if ((m_layout == 3 || m_layout == 4) && !m_affirmativeDefault) focus = &m_no;
    for (CExControl* b : {&m_yes, &m_no, &m_cancel})
        if (b->m_visible) AddTabStop(*b);
    focus->SetFocused(true);
    SetForegroundWindow(m_hWnd);
    HWND fb = FocusButton();
    SetFocus(fb ? fb : m_hWnd);
    return true;
}

void CMsgBoxDlg::PlaceControls(int w, int h) {
    // Buttons sit 35 pixels above the bottom edge and are placed from the right. They use the
    // image's frame size when it is known, else 65 by 23.
    int y = h - 35;
    SetBounds(m_close, w - 32, 0, m_close.m_frameWidth, m_close.m_frameHeight);
    SetBounds(m_titleText, 10, 10, w - 40, 15);
    int fw = m_yes.m_frameWidth > 0 ? m_yes.m_frameWidth : 65;
    int fh = m_yes.m_frameHeight > 0 ? m_yes.m_frameHeight : 23;
    bool yesNo = m_layout == 3 || m_layout == 4;
    m_yes.SetCaption(yesNo ? u"是" : u"确定");
    m_no.SetCaption(u"否");
    m_cancel.SetCaption(u"取消");
    // No shows only in the Yes/No layouts and Cancel only in 1 and 3. Layout 4 is left with the
    // close button or Escape to cancel.
    m_no.m_visible = yesNo;
    m_cancel.m_visible = m_layout == 1 || m_layout == 3;
    switch (m_layout) {
        case 1:
            SetBounds(m_yes, w - 150, y, fw, fh);
            SetBounds(m_cancel, w - 80, y, fw, fh);
            break;
        case 3:
            SetBounds(m_yes, w - 180, y, 45, 23);
            SetBounds(m_no, w - 130, y, 45, 23);
            SetBounds(m_cancel, w - 80, y, fw, fh);
            break;
        case 4:
            SetBounds(m_yes, w - 110, y, 45, 23);
            SetBounds(m_no, w - 60, y, 45, 23);
            break;
        default:
            SetBounds(m_yes, w - 80, y, fw, fh);
            break;
    }
}

void CMsgBoxDlg::PaintBackground(Canvas& dc) {
    RECT c;
    GetClientRect(m_hWnd, c);
    dc.FillSolidRect(c, RGB(255, 255, 255));
    DrawNinePart(dc, m_background.get(), c.right, c.bottom);
    const Font& font = TextFont();
    const uint32_t flags = DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    // In the plain box every wrapped line is drawn from y 45 down, starting at x 25. Each line is
    // cut with an ellipsis 15 pixels before the right edge.
    if (m_sizeClass == 0) {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            int top = 45 + 16 * int(i);
            dc.DrawText(m_lines[i], {25, top, c.right - 15, top + 16}, flags, font, kSkinTextColour);
        }
        return;
    }
    const Bitmap& strip = IconStrip();
    if (!strip.IsNull()) {
        // Icons lie side by side in the strip, 36 pixels each; index 2 reads source x 72 to 108.
        int sx = m_iconIndex * 36;
        dc.StretchBlt({25, 56, 61, 92}, strip, {sx, 0, sx + 36, 36});
    }
    size_t n = m_lines.size();
    // The text block is placed beside the icon by its line count: one line at 68, two from 60,
    // three or four from 45. Lines past the fourth are not drawn.
    int first = n == 1 ? 68 : n == 2 ? 60 : 45;
    for (size_t i = 0; i < n && i < 4; ++i) {
        int top = first + 16 * int(i);
        dc.DrawText(m_lines[i], {72, top, c.right - 15, top + 16}, flags, font, kSkinTextColour);
    }
}

bool CMsgBoxDlg::PreTranslateMessage(MSG& msg) {
    // Escape is caught before the dialog's own handling. It answers 2, like Cancel, without hiding
    // the box.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        Answer(2, false);
        return true;
    }
    return CExDialog::PreTranslateMessage(msg);
}

// Maps a control id to an answer. Id 1 gives 1 in layouts 0 and 1, and 6 in the Yes/No layouts. Id
// 2 gives 7 only while No is visible, and otherwise nothing. Cancel (3) and the close button (4)
// give 2 without hiding.
void CMsgBoxDlg::Activate(int id) {
    switch (id) {
        case 1:
            Answer(m_layout == 0 || m_layout == 1 ? 1 : 6, true);
            break;
        case 2:
            if (m_no.m_visible) Answer(7, true);
            break;
        case 3:
        case 4:
            Answer(2, false);
            break;
        default:
            break;
    }
}

// PostMessage returns at once. The owner reads the answer from wParam and the box's window from
// lParam. A hidden box stays alive until the owner destroys it.
void CMsgBoxDlg::Answer(int answer, bool hide) {
    if (hide) ShowWindow(m_hWnd, SW_HIDE);
    PostMessage(m_owner, WM_AB_MSGBOXRESULT, WPARAM(answer), reinterpret_cast<LPARAM>(m_hWnd));
}
