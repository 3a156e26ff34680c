// GDI+ for the drawing's own files: the header set, and views of the DIB
// pixels as GDI+ bitmaps.
#pragma once

#include "platform/draw/gdi/GdiInternal.h"

#include <objidl.h>
#include <gdiplus.h>

#include <memory>

namespace plat {

// A GDI+ bitmap over the pixels of a part of the bitmap (premultiplied, not
// copied): what is drawn on it lands in the bitmap. The part must lie inside.
std::unique_ptr<Gdiplus::Bitmap> PixelView(const Bitmap& b, const RECT& part);
inline std::unique_ptr<Gdiplus::Bitmap> PixelView(const Bitmap& b) {
    return PixelView(b, {0, 0, b.Width(), b.Height()});
}

}  // namespace plat
