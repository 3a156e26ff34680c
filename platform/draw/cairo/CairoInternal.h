// What the graphics sources share among themselves: the Cairo side of bitmaps
// and fonts. Only platform/gfx includes this.
#pragma once

#include <cairo.h>
#include <hb.h>
#include <string_view>
#include <pango/pangocairo.h>

#include "platform/draw/Gdi.h"
#include "platform/draw/LiveObjects.h"

namespace plat {

struct Bitmap::Data {
    cairo_surface_t* surface = nullptr;
    Data() { drawcount::Bitmaps(1); }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() {
        drawcount::Bitmaps(-1);
        if (surface) cairo_surface_destroy(surface);
    }
};

inline cairo_surface_t* SurfaceOf(const Bitmap& b) { return b.Raw() ? b.Raw()->surface : nullptr; }
// Takes over a surface reference.
Bitmap BitmapFromSurface(cairo_surface_t* surface);

// How a text is laid out; the font's underline applies as well.
struct TextLayoutRequest {
    std::string_view utf8;
    int mnemonicStart = -1, mnemonicEnd = -1;  // bytes of the underlined mnemonic
    bool singleLine = false;
    bool ellipsis = false;   // single line: cut at `width` with an ellipsis
    bool wordBreak = false;  // several lines: broken at `width`, aligned
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    int width = 0;  // pixels
};

// The text laid out in the font, with the hinting the small skinned texts
// need to stay sharp, for drawing on `cr` (null: for measuring). The thread
// keeps it: use it before the next call and do not free it.
PangoLayout* TextLayout(cairo_t* cr, const Font& font, const TextLayoutRequest& request);

inline void SetSourceColor(cairo_t* cr, COLORREF c, int alpha = 255) {
    cairo_set_source_rgba(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0,
                          alpha / 255.0);
}

}  // namespace plat
