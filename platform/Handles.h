// The handles and points the window system and the drawing share, in the
// system's shapes: a window, an icon, a point and a size (rectangles and
// regions are in Region.h).
#pragma once

namespace plat {

struct HWND__;
using HWND = HWND__*;  // opaque; 0 is no window
// An icon of the drawing (platform/draw/Icon.h). Windows keep only the handle:
// whoever made the icon owns it and destroys it.
struct HICON__;
using HICON = HICON__*;

struct POINT {
    int x = 0, y = 0;
    bool operator==(const POINT&) const = default;
};
struct SIZE {
    int cx = 0, cy = 0;
    bool operator==(const SIZE&) const = default;
};

}  // namespace plat
