// The canvas operations made of others, the same on every backend.
#include "platform/draw/Gdi.h"

namespace plat {

// Solid filling is alpha filling at full opacity, so both take the same drawing path.
void Canvas::FillSolidRect(const RECT& r, COLORREF color) { FillAlphaRect(r, color, 255); }

void Canvas::FillRgn(const Region& region, COLORREF color) {
    // Each rectangle of the region is filled on its own.
    for (const RECT& r : region.Rects()) FillSolidRect(r, color);
}

void Canvas::FrameRect(const RECT& r, COLORREF color) {
    // An empty rectangle draws nothing. Otherwise the top and bottom rows span the full width and
    // the side columns fill only between them, so no corner pixel is drawn twice.
    if (IsRectEmpty(r)) return;
    FillSolidRect({r.left, r.top, r.right, r.top + 1}, color);
    FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, color);
    FillSolidRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, color);
    FillSolidRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, color);
}

// Every other pixel of the frame, the first at the top-left corner.
void Canvas::DrawFocusRect(const RECT& r, COLORREF color) {
    if (IsRectEmpty(r)) return;
    auto dot = [&](int x, int y) {
        // The parity of the absolute x + y picks the dots, so frames line up on one checkerboard:
        // for a frame at (0,0) the dots fall at (0,0), (2,0) and (1,1), and (1,0) stays untouched.
        if (((x + y) & 1) == 0) FillSolidRect({x, y, x + 1, y + 1}, color);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    // The side columns skip the top and bottom rows, which the first loop already covered.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

void Canvas::StretchBlt(const RECT& dst, const Bitmap& src, const RECT& srcRect) {
    // Full constant alpha, so only the source's own alpha blends.
    AlphaBlend(dst, src, srcRect, 255);
}

void Canvas::DrawBitmap(int x, int y, const Bitmap& src) {
    // A null source draws nothing; anything else is drawn unscaled at its own size.
    if (src.IsNull()) return;
    StretchBlt({x, y, x + src.Width(), y + src.Height()}, src, {0, 0, src.Width(), src.Height()});
}

SIZE Canvas::GetTextExtent(std::u16string_view text, const Font& font) const {
    // Only the text and the font are passed on, so the canvas's origin and clip do not change the
    // size.
    return MeasureText(text, font);
}

}  // namespace plat
