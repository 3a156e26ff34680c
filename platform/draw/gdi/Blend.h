// The canvas's common drawing done on the pixels themselves (premultiplied
// 0xAARRGGBB, row after row without padding): fills, copies, pictures laid
// over (stretched or not) and texts' coverage masks laid over in a colour.
// Each call draws within `r`, a rectangle of the target's pixels the caller
// has already cut to the target and to its clip. "Laid over" is the
// premultiplied source-over: d = s + d * (255 - alpha of s) / 255.
#pragma once

#include <cstdint>

#include "platform/draw/Gdi.h"

namespace plat {

struct PixelRows {
    uint32_t* bits;
    int width;  // pixels from one row to the next
};

struct ConstPixelRows {
    const uint32_t* bits;
    int width;
};

// Replaces the pixels with the colour.
void FillPixels(PixelRows dst, const RECT& r, uint32_t premultiplied);
// Lays the colour over the pixels.
void BlendColour(PixelRows dst, const RECT& r, uint32_t premultiplied);
// Copies the source's pixels, (srcX, srcY) going to r's top-left corner.
void CopyPixels(PixelRows dst, const RECT& r, ConstPixelRows src, int srcX, int srcY);
// Lays the source's pixels over, each weighed by constantAlpha (0-255).
void BlendPixels(PixelRows dst, const RECT& r, ConstPixelRows src, int srcX, int srcY,
                 int constantAlpha);
// Lays the colour over where the mask covers: the mask is grey (GDI's text
// drawn white on black), its green channel the coverage.
void BlendCoverage(PixelRows dst, const RECT& r, ConstPixelRows mask, int maskX, int maskY,
                   COLORREF colour);

// A picture's rectangle stretched over a target rectangle given in the
// target's pixels (left, top, width, height; fractional where a cut source
// makes it so), sampled bilinearly at the pixels' centres. Beyond the
// rectangle's edges the source repeats its edge pixels, so that a stretched
// band neither pulls in the pixels beside it nor fades at its ends.
struct Stretch {
    ConstPixelRows src;
    RECT from;  // in the source
    double left, top, width, height;
};
// The target pixels the stretch covers (its rectangle rounded to whole pixels).
RECT StretchedPixels(const Stretch& s);
void BlendStretched(PixelRows dst, const RECT& r, const Stretch& s, int constantAlpha);

}  // namespace plat
