// The drawing's objects alive in this process, counted by each backend where
// it makes them: pixel stores (bitmaps: DIB sections, image surfaces),
// canvases (device contexts, drawing contexts) and realised fonts. What a
// long run must hold flat; on Windows the system's own count of GDI objects
// (GetGuiResources) says the same where it answers, under Wine this does.
#pragma once

#include <cstdint>

namespace plat {

struct DrawObjectCounts {
    int64_t bitmaps = 0;
    int64_t canvases = 0;
    int64_t fonts = 0;  // 0 where a font is a value, as with Pango
};

DrawObjectCounts LiveDrawObjects();

// For the backends: one object of the kind made (+1) or gone (-1).
namespace drawcount {
void Bitmaps(int change);
void Canvases(int change);
void Fonts(int change);
}  // namespace drawcount

}  // namespace plat
