// Pixels of the bitmaps: premultiplied 0xAARRGGBB on every drawing backend.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/draw/Gdi.h"

namespace plat {

// The premultiplied pixel at (x, y); 0 outside the bitmap. Each backend reads
// its own pixels.
uint32_t RawPixel(const Bitmap& b, int x, int y);

inline uint32_t Unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    auto ch = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

inline uint32_t Premultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    auto ch = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

}  // namespace plat
