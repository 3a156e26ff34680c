/*
 * Pixel loops for the canvas on premultiplied 32-bit pixels, row-major with `width` as the step
 * between rows. MulPair and Scale multiply channels by an alpha with rounding; Over lays one pixel
 * over another, and every blend goes through it. Each entry point walks only the rectangle it is
 * given and does no bounds checks of its own, so the caller must pass rectangles already inside
 * both target and source. BlendStretched precomputes column samples with SampleAt, then mixes four
 * source pixels per target pixel with Bilinear.
 */
#include "platform/draw/gdi/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// Two channels at once (0x00XX00YY) times a / 255, rounded.
inline uint32_t MulPair(uint32_t pair, uint32_t a) {
    // Each channel product is at most 255 * 255 + 128, below 0x10000, so the two channels sharing
    // one word cannot spill into each other. Example: 128 * 128 gives t = 16512, then (16512 + 64)
    // >> 8 = 64, the rounded 128 * 128 / 255.
    const uint32_t t = pair * a + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Every channel of the pixel times a / 255, rounded.
inline uint32_t Scale(uint32_t p, uint32_t a) {
    // Red and blue go in one pass, alpha and green shifted down in another.
    return MulPair(p & 0x00FF00FFu, a) | (MulPair((p >> 8) & 0x00FF00FFu, a) << 8);
}

// Source over: a premultiplied source's channels never exceed its alpha, so
// the sum stays within a byte.
inline uint32_t Over(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    // An opaque source hides the target, and a fully transparent one leaves it unchanged; both
    // skip the multiply.
    if (a == 255) return s;
    if (s == 0) return d;
    return s + Scale(d, 255 - a);
}

inline uint32_t* Row(PixelRows p, int y) { return p.bits + size_t(y) * size_t(p.width); }
inline const uint32_t* Row(ConstPixelRows p, int y) {
    return p.bits + size_t(y) * size_t(p.width);
}

}  // namespace

void FillPixels(PixelRows dst, const RECT& r, uint32_t premultiplied) {
    for (int y = r.top; y < r.bottom; ++y) std::fill(Row(dst, y) + r.left, Row(dst, y) + r.right, premultiplied);
}

void BlendColour(PixelRows dst, const RECT& r, uint32_t premultiplied) {
    // Opaque colours fill directly; a zero colour changes nothing.
    if ((premultiplied >> 24) == 255 || premultiplied == 0) {
        if (premultiplied != 0) FillPixels(dst, r, premultiplied);
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = Row(dst, y);
        for (int x = r.left; x < r.right; ++x) row[x] = Over(row[x], premultiplied);
    }
}

void CopyPixels(PixelRows dst, const RECT& r, ConstPixelRows src, int srcX, int srcY) {
    const size_t bytes = size_t(r.Width()) * 4;
    if (bytes == 0) return;
    // The source may be the target itself: rows are taken in the order that
    // reads each before it is written over.
    const bool upwards = src.bits == dst.bits && srcY < r.top;
    for (int i = 0; i < r.Height(); ++i) {
        const int y = upwards ? r.Height() - 1 - i : i;
        std::memmove(Row(dst, r.top + y) + r.left, Row(src, srcY + y) + srcX, bytes);
    }
}

void BlendPixels(PixelRows dst, const RECT& r, ConstPixelRows src, int srcX, int srcY,
                 int constantAlpha) {
    const uint32_t ca = uint32_t(std::clamp(constantAlpha, 0, 255));
    if (ca == 0) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = Row(dst, y);
        // The pointer is shifted by r.left so that from[x] is the source pixel for target column
        // x.
        const uint32_t* from = Row(src, srcY + y - r.top) + srcX - r.left;
        if (ca == 255)
            for (int x = r.left; x < r.right; ++x) row[x] = Over(row[x], from[x]);
        else
            for (int x = r.left; x < r.right; ++x) row[x] = Over(row[x], Scale(from[x], ca));
    }
}

void BlendCoverage(PixelRows dst, const RECT& r, ConstPixelRows mask, int maskX, int maskY,
                   COLORREF colour) {
    const uint32_t red = uint32_t(GetRValue(colour)), green = uint32_t(GetGValue(colour)),
                   blue = uint32_t(GetBValue(colour));
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = Row(dst, y);
        const uint32_t* cover = Row(mask, maskY + y - r.top) + maskX - r.left;
        for (int x = r.left; x < r.right; ++x) {
            // Grey smoothing gives equal channels; the green one stands for them all.
            const uint32_t a = (cover[x] >> 8) & 0xFF;
            if (a == 0) continue;
            const uint32_t s = (a << 24) | ((red * a + 127) / 255) << 16 |
                               ((green * a + 127) / 255) << 8 | ((blue * a + 127) / 255);
            row[x] = Over(row[x], s);
        }
    }
}

RECT StretchedPixels(const Stretch& s) {
    // Halves round up, so a left edge of 2.5 starts at pixel 3.
    return {int(std::floor(s.left + 0.5)), int(std::floor(s.top + 0.5)),
            int(std::floor(s.left + s.width + 0.5)), int(std::floor(s.top + s.height + 0.5))};
}

namespace {

// Where a target pixel's centre falls in the source along one axis: the two
// source pixels around it and the second one's weight (0-256), the edge
// pixels repeated beyond the ends.
struct Sample {
    int first, second;
    uint32_t weight;
};

Sample SampleAt(int pixel, double start, double length, int from, int count) {
    // Example: two source pixels over four target ones from 0: pixel 1 gives u = 1.5 * 2 / 4 - 0.5
    // = 0.25, so first 0, second 1, weight 64; pixel 3 gives 1.25, clamped to 1, so both are pixel
    // 1.
    double u = (pixel + 0.5 - start) * count / length - 0.5;
    u = std::clamp(u, 0.0, double(count - 1));
    const int i = int(std::floor(u));
    const uint32_t w = uint32_t(std::lround((u - i) * 256));
    return {from + i, from + std::min(i + 1, count - 1), w};
}

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

inline uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wx,
                         uint32_t wy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = Channel(p00, shift) * (256 - wx) + Channel(p01, shift) * wx;
        const uint32_t bottom = Channel(p10, shift) * (256 - wx) + Channel(p11, shift) * wx;
        // The four weights sum to 65536; adding half of that rounds the shift by 16. Premultiplied
        // channels stay within their alpha, since each is the same weighted mix.
        out |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
    }
    return out;
}

}  // namespace

void BlendStretched(PixelRows dst, const RECT& r, const Stretch& s, int constantAlpha) {
    const uint32_t ca = uint32_t(std::clamp(constantAlpha, 0, 255));
    // Empty rectangles or zero alpha draw nothing, and keep SampleAt from dividing by a zero
    // length or count.
    if (ca == 0 || IsRectEmpty(r) || IsRectEmpty(s.from)) return;
    std::vector<Sample> columns;
    columns.reserve(size_t(r.Width()));
    // Column samples are the same for every row, so they are worked out once per call.
    for (int x = r.left; x < r.right; ++x)
        columns.push_back(SampleAt(x, s.left, s.width, s.from.left, s.from.Width()));
    for (int y = r.top; y < r.bottom; ++y) {
        const Sample row = SampleAt(y, s.top, s.height, s.from.top, s.from.Height());
        const uint32_t* upper = Row(s.src, row.first);
        const uint32_t* lower = Row(s.src, row.second);
        uint32_t* out = Row(dst, y);
        for (int x = r.left; x < r.right; ++x) {
            const Sample& c = columns[size_t(x - r.left)];
            uint32_t p = Bilinear(upper[c.first], upper[c.second], lower[c.first], lower[c.second],
                                  c.weight, row.weight);
            // Constant alpha scales the sampled pixel after mixing, only when it is below 255.
            if (ca < 255) p = Scale(p, ca);
            out[x] = Over(out[x], p);
        }
    }
}

}  // namespace plat
