// What the GDI drawing shares with itself and with the Windows window system:
// bitmaps are top-down 32-bit DIB sections of premultiplied BGRA pixels (the
// layout AlphaBlend and UpdateLayeredWindow take), so that a window can select
// one into a memory DC and blit it, and fonts are GDI fonts. Include it before
// any Windows header: the layer's names (DT_ flags, RGB) are declared first,
// and the system's macro that would rename Canvas::DrawText is taken back.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/Gdi.h"
#include "platform/draw/LiveObjects.h"

#include <windows.h>

#undef DrawText

namespace plat {

struct Bitmap::Data {
    HBITMAP dib = nullptr;
    uint32_t* bits = nullptr;  // row after row from the top, no padding
    int width = 0, height = 0;
    Data() { drawcount::Bitmaps(1); }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() {
        drawcount::Bitmaps(-1);
        if (dib) ::DeleteObject(dib);
    }
};

// The bitmap's DIB section; null for the null bitmap. The bitmap keeps it:
// select it into a DC, never delete it. Call ::GdiFlush() before reading
// pixels that GDI has drawn.
inline HBITMAP DibOf(const Bitmap& b) { return b.Raw() ? b.Raw()->dib : nullptr; }
// The pixels (premultiplied 0xAARRGGBB, which is BGRA in memory), row after
// row from the top; null for the null bitmap.
inline uint32_t* BitsOf(const Bitmap& b) { return b.Raw() ? b.Raw()->bits : nullptr; }
// Bytes from one row to the next.
inline int StrideOf(const Bitmap& b) { return b.Width() * 4; }

// The header of a top-down 32-bit DIB of the size.
inline BITMAPINFO TopDownDibInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A bitmap of a copy of a DIB's or a device bitmap's pixels (a screen capture
// made with BitBlt); the caller keeps the handle. Pixels of a bitmap without
// alpha (24 bits, or 32 bits with every alpha byte 0) come out opaque. Null
// when the handle is no bitmap.
Bitmap BitmapFromDib(HBITMAP source);
// Makes every pixel of the bitmap opaque: what GDI draws on a DIB (BitBlt
// from the screen, text) leaves the alpha bytes 0.
void MakeOpaque(const Bitmap& b);

// The GDI font of a font, made once and kept for the life of the process
// (the windows use a handful).
HFONT FontHandle(const Font& font);
// The font as CreateFontIndirect takes it.
LOGFONTW LogFontOf(const Font& font);

// Starts GDI+ once for the process.
void EnsureGdiplus();

}  // namespace plat
