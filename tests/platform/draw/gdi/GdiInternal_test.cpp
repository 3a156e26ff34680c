// What the Windows window system takes from the drawing: the bitmaps' DIB
// sections selected into DCs and blitted, pictures made of what GDI copied,
// and icons that are the system's own.
#include <gtest/gtest.h>

#include "platform/draw/Icon.h"
#include "platform/draw/gdi/GdiInternal.h"

// Inside the namespace: the system's names (COLORREF, HICON) would clash
// with the layer's under a using-directive.
namespace plat {

namespace {

// A DIB without alpha, as a screen capture gives one.
HBITMAP OpaqueDib(int width, int height, HDC dc) {
    BITMAPINFO info = TopDownDibInfo(width, height);
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

TEST(GdiDrawing, ABitmapsDibIsBlittedByGdiAndACopiedDibBecomesABitmap) {
    Bitmap drawn(20, 10);
    {
        Canvas c(drawn);
        c.FillSolidRect({0, 0, 20, 10}, RGB(10, 200, 30));
        c.FillAlphaRect({10, 0, 20, 10}, RGB(255, 0, 0), 128);
    }
    ASSERT_NE(DibOf(drawn), nullptr);
    EXPECT_EQ(DibOf(Bitmap()), nullptr);
    EXPECT_EQ(BitsOf(drawn)[0], 0xFF0AC81Eu) << "premultiplied BGRA, top row first";

    HDC source = ::CreateCompatibleDC(nullptr), target = ::CreateCompatibleDC(nullptr);
    HBITMAP copy = OpaqueDib(20, 10, target);
    HGDIOBJ oldSource = ::SelectObject(source, DibOf(drawn));
    HGDIOBJ oldTarget = ::SelectObject(target, copy);
    ::BitBlt(target, 0, 0, 20, 10, source, 0, 0, SRCCOPY);
    ::SelectObject(source, oldSource);
    ::SelectObject(target, oldTarget);
    ::DeleteDC(source);
    ::DeleteDC(target);

    const Bitmap back = BitmapFromDib(copy);
    ::DeleteObject(copy);
    ASSERT_EQ(back.Width(), 20);
    ASSERT_EQ(back.Height(), 10);
    EXPECT_EQ(back.GetPixel(2, 9), RGB(10, 200, 30));
    EXPECT_EQ(back.GetAlpha(2, 9), 255) << "a picture without alpha is opaque";
    // Half red over the green, as blended on the bitmap.
    EXPECT_NEAR(GetRValue(back.GetPixel(15, 5)), 133, 2);
    EXPECT_NEAR(GetGValue(back.GetPixel(15, 5)), 100, 2);
    EXPECT_EQ(back.GetAlpha(15, 5), 255);
    EXPECT_TRUE(BitmapFromDib(nullptr).IsNull());
}

TEST(GdiDrawing, IconHandlesAreTheSystemsOwn) {
    std::vector<uint32_t> argb(16 * 16, 0xFF2846D2u);
    argb[0] = 0;
    HICON icon = CreateIconFromBitmap(Bitmap::FromArgb(16, 16, argb));
    ASSERT_NE(icon, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(::GetIconInfo(reinterpret_cast<::HICON>(icon), &ii));
    EXPECT_TRUE(ii.fIcon);
    ::DeleteObject(ii.hbmColor);
    ::DeleteObject(ii.hbmMask);

    // Drawn by the system onto a white DIB: the colour, and the transparent
    // corner left white.
    HDC dc = ::CreateCompatibleDC(nullptr);
    Bitmap target(16, 16);
    {
        Canvas c(target);
        c.FillSolidRect({0, 0, 16, 16}, RGB(255, 255, 255));
    }
    HGDIOBJ old = ::SelectObject(dc, DibOf(target));
    EXPECT_TRUE(::DrawIconEx(dc, 0, 0, reinterpret_cast<::HICON>(icon), 16, 16, 0, nullptr, DI_NORMAL));
    ::GdiFlush();
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    EXPECT_EQ(target.GetPixel(8, 8), RGB(0x28, 0x46, 0xD2));
    EXPECT_EQ(target.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(::GetIconInfo(reinterpret_cast<::HICON>(icon), &ii)) << "destroyed for the system too";
}

}  // namespace plat
