/*
 * Turns a table of control rows into placed, styled windowless controls of a frame. Each row adds
 * one control, gives it its image strip, text style and caption, and sets its bounds. A row's
 * place is measured from its anchor corner and resolved here against the client width and height.
 */
#include "monitor/Account/UI/FrameLayout.h"

#include "monitor/Controls/SkinPackImage.h"
#include "monitor/Controls/SkinDrawing.h"

using namespace plat;

namespace {

// kStatus and kLink change only the colours and keep the control's default font; kPlain changes
// neither font nor colours.
void ApplyStyle(CExControl& c, FrameTextStyle style) {
    switch (style) {
        case FrameTextStyle::kTitle:
            c.SetFont(15, FW_SEMIBOLD, false, false, u"Arial");
            c.SetColours(kSkinTitleColour, kSkinTitleColour);
            break;
        case FrameTextStyle::kStatus:
            c.SetColours(kAccountStatusColour, kAccountStatusColour);
            break;
        case FrameTextStyle::kLabel:
            c.SetFont(12, FW_NORMAL, false, false, u"宋体");
            c.SetColours(kSkinTextColour, kSkinTextColour);
            break;
        case FrameTextStyle::kLink:
            // The link colour itself rather than its marker: the marker draws
            // blue even while disabled, and a sign-in disables the link.
            c.SetColours(kExLinkColour, kExLinkColour);
            break;
        case FrameTextStyle::kPlain:
            break;
    }
}

}  // namespace

void PlaceFrameControls(CExDialog& frame, std::span<const FrameControlEntry> entries, int width,
                        int height) {
    for (const FrameControlEntry& s : entries) {
        CExControl& c = frame.AddControl(s.id, s.kind);
        if (s.strip.image)
            frame.SetImageStrip(c, LoadPackImage(s.strip.image), s.strip.frameWidth,
                                s.strip.frameHeight, s.strip.frames, 0, s.strip.originY);
        ApplyStyle(c, s.style);
        if (s.caption) c.SetCaption(s.caption);
        // A size of 0 takes the frame size the control got from its strip, so the strip has to be
        // set before this line.
        const int w = s.width > 0 ? s.width : c.m_frameWidth;
        const int h = s.height > 0 ? s.height : c.m_frameHeight;
        int x = s.x, y = s.y;
        // Both right anchors measure x from the right edge: in a 330-wide window, a button at x 33
        // lands at 297.
        if (s.anchor != FrameAnchor::kTopLeft) x = width - s.x;
        if (s.anchor == FrameAnchor::kBottomRight) y = height - s.y;
        frame.SetBounds(c, x, y, w, h);
        // Only push buttons with a caption draw a focus rectangle, so image-only buttons such as
        // close show none.
        if (s.kind == kExPushButton && s.caption) c.m_drawsFocusRect = true;
    }
}
