/*
 * Windowless controls (buttons, check and option boxes, links, static text and images) that the
 * owning dialog draws and hit-tests. A control repaints by asking its owner to invalidate its
 * rect, and when destroyed it asks the owner to forget it. Images come from a horizontal strip of
 * equal frames. ChosenFrame picks a frame from the enabled, hover, pressed, down and highlight
 * states, and Draw dispatches on the kind to a drawing routine.
 */
#include "monitor/Controls/ExControl.h"

#include "monitor/Controls/ExDialog.h"

using namespace plat;

// Starts with the dialogs' default font and hot font.
CExControl::CExControl() : m_font(ExDefaultFont()), m_hotFont(ExDefaultHotFont()) {}

CExControl::~CExControl() {
    // The owner drops its pointer to this control.
    if (m_owner) m_owner->ForgetControl(this);
}

void CExControl::Invalidate() const {
    // With no owner, nothing is repainted.
    if (m_owner) m_owner->InvalidateControlRect(Rect());
}

// Each setter repaints only when the value really changes.
#define QN_EX_SETTER(Name, field, type)   \
    void CExControl::Name(type value) {   \
        if (field == value) return;       \
        field = value;                    \
        Invalidate();                     \
    }
QN_EX_SETTER(SetVisible, m_visible, bool)
QN_EX_SETTER(SetEnabled, m_enabled, bool)
QN_EX_SETTER(SetHover, m_hover, bool)
QN_EX_SETTER(SetPressed, m_pressed, bool)
QN_EX_SETTER(SetDown, m_down, bool)
QN_EX_SETTER(SetHighlight, m_highlight, bool)
QN_EX_SETTER(SetFocused, m_focused, bool)
QN_EX_SETTER(SetChecked, m_checked, int)
#undef QN_EX_SETTER

void CExControl::SetCaption(std::u16string_view text) {
    if (m_caption == text) return;
    m_caption = text;
    // A new caption can change the width of an auto-sized link.
    UpdateAutoWidth();
    Invalidate();
}

void CExControl::SetSegments(std::vector<ExTextSegment> segments) {
    m_segments = std::move(segments);
    Invalidate();
}

void CExControl::SetFont(int height, int weight, bool italic, bool underline,
                         std::u16string_view face) {
    m_font = Font(face, height, weight, italic, underline);
    UpdateAutoWidth();
    Invalidate();
}

void CExControl::SetHotFont(int height, int weight, bool italic, bool underline,
                            std::u16string_view face) {
    m_hotFont = Font(face, height, weight, italic, underline);
    Invalidate();
}

void CExControl::SetColours(COLORREF normal, COLORREF hot) {
    m_normalColour = normal;
    m_hotColour = hot;
    Invalidate();
}

// Only auto-width links follow their caption: the width becomes the text width plus 3 px. A
// centred link keeps its middle: x 100 and width 60 with a new width of 40 give x = 100 + 30 - 20
// = 110. The union of the old and new rects is repainted, so no part of the wider one is left
// behind.
void CExControl::UpdateAutoWidth() {
    if (m_kind != kExLinkText || !m_autoWidth) return;
    int width = MeasureText(m_caption, m_font).cx + 3;
    if (width == m_width) return;
    RECT before = Rect();
    // Centred text stays centred on its old middle.
    if (m_alignCentre) m_x = m_x + m_width / 2 - width / 2;
    m_width = width;
    if (m_owner) m_owner->InvalidateControlRect(UnionRect(before, Rect()));
}

// Starts from the normal frame, or 0 if that lies beyond the strip. Later matches win: hover;
// pressed while hovered and pressed; then pressed for a down control or hover for a highlighted
// one; and last the disabled frame.
int CExControl::ChosenFrame() const {
    int frame = m_normalFrame < m_frameCount ? m_normalFrame : 0;
    // A frame beyond the strip keeps the choice made before it.
    auto choose = [&](int candidate) {
        if (candidate >= 0 && candidate < m_frameCount) frame = candidate;
    };
    if (m_enabled && m_hover) {
        choose(m_hoverFrame);
        if (m_pressed) choose(m_pressedFrame);
    }
    if (m_enabled && m_down)
        choose(m_pressedFrame);
    else if (m_enabled && m_highlight)
        choose(m_hoverFrame);
    // Example: with 3 frames and a disabled frame of 3, a disabled control keeps its normal frame.
    if (!m_enabled) choose(m_disabledFrame);
    return frame;
}

COLORREF CExControl::CaptionColour() const {
    if (!m_enabled) return kExDisabledTextColour;
    return IsHot() ? m_hotColour : m_normalColour;
}

void CExControl::DrawFrame(Canvas& dc, int frame, const RECT& into) {
    // Nothing is drawn without an image or with an empty frame size.
    if (!m_image || m_frameWidth <= 0 || m_frameHeight <= 0) return;
    // Frame n starts n frame widths right of the strip's origin, plus the extra offset.
    int sx = m_stripX + m_frameWidth * frame + m_extraX;
    dc.StretchBlt(into, m_image->Image(), {sx, m_stripY, sx + m_frameWidth, m_stripY + m_frameHeight});
}

void CExControl::Draw(Canvas& dc) {
    if (!m_visible) return;
    switch (m_kind) {
        case kExCheckBox:
        case kExOptionBox:
            DrawCheck(dc);
            break;
        case kExLinkText:
            DrawLink(dc);
            break;
        case kExStaticText:
            DrawStatic(dc);
            break;
        case kExImage:
            DrawImage(dc);
            break;
        default:
            DrawButton(dc);
            break;
    }
}

void CExControl::DrawButton(Canvas& dc) {
    RECT r = Rect();
    DrawFrame(dc, ChosenFrame(), r);
    if (m_focused && m_drawsFocusRect) dc.DrawFocusRect(InflatedRect(r, -2, -2), RGB(80, 96, 120));
    if (m_hoverBorder && m_hover) dc.FrameRect(r, kExHoverBorderColour);
    if (m_caption.empty()) return;
    const uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;
    RECT box{r.left, r.top, r.right, r.top + m_height};
    // A fixed text y wins over the offset; either one moves the line box down from the top.
    int top = m_fixedTextY != kExUnsetPosition ? m_fixedTextY : m_textOffsetY;
    OffsetRect(box, 0, top);
    // A fixed x draws the caption left-aligned from that point.
    if (m_fixedTextX != kExUnsetPosition) {
        box.left = r.left + m_fixedTextX;
        dc.DrawText(m_caption, box, flags | DT_LEFT, m_font, CaptionColour());
        return;
    }
    int textWidth = MeasureText(m_caption, m_font).cx;
    // The mnemonic mark takes no room but its underline wants a little.
    if (m_caption.find(u'&') != std::u16string::npos) textWidth += 3;
    // An x offset of 0 centres the measured text: a width of 80 and text of 50 give a left edge of
    // 15. Text wider than the control takes the whole rect and is cut with an ellipsis.
    if (m_textOffsetX == 0) {
        box.left = r.left + (m_width - textWidth) / 2;
        box.right = std::max(box.left, std::min(r.right, box.left + textWidth));
        if (textWidth > m_width) box = {r.left, box.top, r.right, box.bottom};
    } else {
        // Otherwise the text starts the offset away from the middle.
        box.left = r.left + m_width / 2 + m_textOffsetX;
    }
    dc.DrawText(m_caption, box, flags | DT_LEFT, m_font, CaptionColour());
}

void CExControl::DrawCheck(Canvas& dc) {
    int frame = ChosenFrame();
    // A checked box uses the frame four places further on, if the strip has it.
    if (m_checked == 1 && frame + 4 < m_frameCount) frame += 4;
    // Without a frame size the box is a square of the control's height, centred vertically.
    int fw = m_frameWidth > 0 ? m_frameWidth : m_height, fh = m_frameHeight > 0 ? m_frameHeight : m_height;
    RECT box{m_x, m_y + (m_height - fh) / 2, m_x + fw, m_y + (m_height - fh) / 2 + fh};
    DrawFrame(dc, frame, box);
    if (m_focused && m_drawsFocusRect) dc.DrawFocusRect(Rect(), RGB(80, 96, 120));
    if (m_caption.empty()) return;
    RECT text{box.right + 4, m_y, m_x + m_width, m_y + m_height};
    dc.DrawText(m_caption, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS, m_font,
                CaptionColour());
}

void CExControl::DrawLink(Canvas& dc) {
    // The marker colour as the normal colour stands for the link colour, which is used even when
    // disabled.
    COLORREF colour = m_normalColour == kExLinkMarkerColour ? kExLinkColour
                      : m_enabled                          ? m_normalColour
                                                           : kExDisabledTextColour;
    const Font& font = (m_enabled && m_hover) ? m_hotFont : m_font;
    // The width is refreshed before drawing, so the rect fits the caption.
    UpdateAutoWidth();
    uint32_t align = m_alignRight ? DT_RIGHT : m_alignCentre ? DT_CENTER : DT_LEFT;
    dc.DrawText(m_caption, Rect(), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align, font,
                colour);
}

void CExControl::DrawStatic(Canvas& dc) {
    RECT r = Rect();
    // Segments are laid side by side from the left, each in its own colour and font and clipped to
    // the rect; drawing stops once one passes the right edge.
    if (!m_segments.empty()) {
        dc.SaveDC();
        dc.IntersectClipRect(r);
        int x = r.left;
        for (const auto& s : m_segments) {
            const Font& font = s.hotFont ? m_hotFont : m_font;
            int w = MeasureText(s.text, font).cx;
            dc.DrawText(s.text, {x, r.top, x + w + 1, r.bottom},
                        DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, font, s.colour);
            x += w;
            if (x >= r.right) break;
        }
        dc.RestoreDC();
        return;
    }
    uint32_t align = m_alignRight ? DT_RIGHT : m_alignCentre ? DT_CENTER : DT_LEFT;
    dc.DrawText(m_caption, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align,
                m_font, m_enabled ? m_normalColour : kExDisabledTextColour);
}

void CExControl::DrawImage(Canvas& dc) {
    // A strip image draws its first frame; otherwise a bitmap, if there is one, is stretched to
    // the rect.
    if (m_image) {
        DrawFrame(dc, 0, Rect());
    } else if (!m_bitmap.IsNull()) {
        dc.StretchBlt(Rect(), m_bitmap, {0, 0, m_bitmap.Width(), m_bitmap.Height()});
    }
}
