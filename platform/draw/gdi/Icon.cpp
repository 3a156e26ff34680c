// Icons as the system's own icon handles, so that windows can be given them
// (WM_SETICON): made from the pictures' pixels with CreateIconIndirect and
// read back with GetIconInfo. Icon files are read by IconFile.cpp.
#include <algorithm>
#include <vector>

#include "platform/draw/Icon.h"
#include "platform/draw/gdi/GdiInternal.h"

namespace plat {

namespace {

::HICON SystemIcon(HICON icon) { return reinterpret_cast<::HICON>(icon); }

}  // namespace

HICON CreateIconFromBitmap(const Bitmap& image) {
    if (image.IsNull() || !BitsOf(image)) return nullptr;
    const int w = image.Width(), h = image.Height();
    // Icons take straight alpha; the mask marks the transparent pixels for
    // whoever draws without alpha.
    const std::vector<uint32_t> argb = image.ToArgb();
    BITMAPINFO info = TopDownDibInfo(w, h);
    void* bits = nullptr;
    HBITMAP colour = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour) return nullptr;
    std::copy(argb.begin(), argb.end(), static_cast<uint32_t*>(bits));
    const int maskStride = ((w + 15) / 16) * 2;  // rows of whole words
    std::vector<uint8_t> maskBits(size_t(maskStride) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((argb[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0)
                maskBits[size_t(y) * size_t(maskStride) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    HBITMAP mask = ::CreateBitmap(w, h, 1, 1, maskBits.data());
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = colour;
    ii.hbmMask = mask;
    ::HICON icon = mask ? ::CreateIconIndirect(&ii) : nullptr;
    ::DeleteObject(colour);
    if (mask) ::DeleteObject(mask);
    return reinterpret_cast<HICON>(icon);
}

bool DestroyIcon(HICON icon) { return icon && ::DestroyIcon(SystemIcon(icon)); }

Bitmap GetIconImage(HICON icon) {
    ICONINFO ii{};
    if (!icon || !::GetIconInfo(SystemIcon(icon), &ii)) return {};
    Bitmap result;
    BITMAP bm{};
    if (ii.hbmColor && ::GetObjectW(ii.hbmColor, sizeof bm, &bm) == sizeof bm && bm.bmWidth > 0) {
        const int w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        std::vector<uint32_t> argb(size_t(w) * size_t(h)), mask(size_t(w) * size_t(h));
        BITMAPINFO info = TopDownDibInfo(w, h);
        HDC dc = ::CreateCompatibleDC(nullptr);
        const bool colourRead =
            ::GetDIBits(dc, ii.hbmColor, 0, UINT(h), argb.data(), &info, DIB_RGB_COLORS) == h;
        info = TopDownDibInfo(w, h);
        const bool maskRead =
            ii.hbmMask && ::GetDIBits(dc, ii.hbmMask, 0, UINT(h), mask.data(), &info,
                                      DIB_RGB_COLORS) == h;
        ::DeleteDC(dc);
        if (colourRead) {
            // An icon without alpha takes its transparency from the mask.
            bool hasAlpha = false;
            for (uint32_t p : argb) hasAlpha = hasAlpha || (p >> 24) != 0;
            if (!hasAlpha)
                for (size_t i = 0; i < argb.size(); ++i)
                    argb[i] |= (maskRead && (mask[i] & 0xFFFFFF)) ? 0 : 0xFF000000u;
            result = Bitmap::FromArgb(w, h, argb);
        }
    }
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    return result;
}

}  // namespace plat
