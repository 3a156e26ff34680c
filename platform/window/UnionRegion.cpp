// The union of two regions, the same on every window system: a region is
// its list of rectangles.
#include "platform/window/Paint.h"

namespace plat {

Region UnionRegion(const Region& a, const Region& b) {
    Region out = a;
    for (const RECT& r : b.Rects()) out.AddRect(r);
    return out;
}

}  // namespace plat
