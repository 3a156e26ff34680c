// The GDI drawing's own pixel work: the clip kept as rectangles that do not
// overlap, and the stretches, copies and blends the canvas does on the
// pixels rather than through GDI+.
#include <gtest/gtest.h>

#include "platform/draw/gdi/Blend.h"
#include "platform/draw/gdi/ClipRects.h"

using namespace plat;

namespace {

int Area(const std::vector<RECT>& rects) {
    int area = 0;
    for (const RECT& r : rects) area += r.Width() * r.Height();
    return area;
}

bool Holds(const std::vector<RECT>& rects, int x, int y) {
    int times = 0;
    for (const RECT& r : rects) times += PtInRect(r, x, y) ? 1 : 0;
    EXPECT_LE(times, 1) << x << "," << y << " is held by overlapping rectangles";
    return times == 1;
}

}  // namespace

TEST(ClipRects, IntersectingAndExcludingKeepRectanglesApartAndCoverTheRightPixels) {
    ClipRects clip({0, 0, 20, 20});
    // Two overlapping rectangles, as a region may hold them: their union, once.
    clip.Intersect(std::vector<RECT>{{2, 2, 12, 12}, {8, 8, 18, 18}});
    EXPECT_EQ(Area(clip.Rects()), 100 + 100 - 16);
    clip.Exclude({5, 0, 6, 20});  // a column through both
    clip.Intersect(RECT{0, 0, 20, 15});
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{2, 2, true},    {11, 11, true}, {9, 9, true},  {17, 14, true},
                 {17, 15, false}, {5, 3, false},  {4, 3, true},  {6, 3, true},
                 {13, 3, false},  {1, 1, false},  {15, 9, true}, {3, 13, false}};
    for (const auto& c : cases) EXPECT_EQ(Holds(clip.Rects(), c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(clip.Bounds(), (RECT{2, 2, 18, 15}));
    clip.Exclude({0, 0, 20, 20});
    EXPECT_TRUE(clip.Rects().empty());
    EXPECT_TRUE(IsRectEmpty(clip.Bounds()));
}

// A narrow band stretched wide, as a caption's middle is drawn (two columns
// of a larger picture, as tall as the target): every column from the first
// to the last takes the band's colour (under Wine, GDI+ left the first
// column light), and nothing beside the target is touched. Stretched rows
// blend their neighbours without reaching beyond the band's first and last.
TEST(GdiDrawing, AStretchedBandFillsEveryColumnOfItsTarget) {
    Bitmap band(4, 6);
    {
        Canvas c(band);
        for (int y = 0; y < 6; ++y) {
            c.FillSolidRect({0, y, 1, y + 1}, RGB(255, 0, 0));
            c.FillSolidRect({1, y, 3, y + 1}, RGB(40, 90 + 20 * y, 200));
            c.FillSolidRect({3, y, 4, y + 1}, RGB(0, 0, 0));
        }
    }
    Bitmap target(340, 40);
    Canvas c(target);
    c.FillSolidRect({0, 0, 340, 40}, RGB(255, 255, 255));
    c.StretchBlt({0, 0, 160, 6}, band, {0, 0, 4, 6});
    c.StretchBlt({160, 0, 320, 6}, band, {1, 0, 3, 6});
    for (int y = 0; y < 6; ++y) {
        for (int x = 160; x < 320; ++x) ASSERT_EQ(target.GetPixel(x, y), RGB(40, 90 + 20 * y, 200)) << x << "," << y;
        EXPECT_EQ(target.GetPixel(320, y), RGB(255, 255, 255));
    }
    c.StretchBlt({0, 10, 10, 34}, band, {1, 1, 3, 5});
    EXPECT_EQ(target.GetPixel(5, 10), RGB(40, 110, 200));
    EXPECT_EQ(target.GetPixel(5, 33), RGB(40, 170, 200));
    EXPECT_EQ(target.GetPixel(5, 34), RGB(255, 255, 255));
    const int middle = GetGValue(target.GetPixel(5, 22));
    EXPECT_GT(middle, 130);
    EXPECT_LT(middle, 150);
}

// Half-transparent colour laid over through a region of overlapping
// rectangles is laid once where they overlap; a block copied onto its own
// bitmap further down keeps every row it copies.
TEST(GdiDrawing, BlendsThroughOverlappingRegionsOnceAndCopiesWithinOneBitmap) {
    Bitmap b(20, 20);
    Canvas c(b);
    c.FillSolidRect({0, 0, 20, 20}, RGB(255, 255, 255));
    Region overlapping = Region::FromRect({0, 0, 10, 10});
    overlapping.AddRect({5, 5, 15, 15});
    c.SaveDC();
    c.IntersectClipRgn(overlapping);
    c.FillAlphaRect({0, 0, 20, 20}, RGB(0, 0, 0), 128);
    c.RestoreDC();
    EXPECT_EQ(b.GetPixel(2, 2), b.GetPixel(7, 7)) << "the overlap darkened twice";
    EXPECT_EQ(b.GetPixel(12, 2), RGB(255, 255, 255));

    for (int y = 0; y < 4; ++y) c.FillSolidRect({0, y, 20, y + 1}, RGB(10 * y, 0, 0));
    c.BitBlt(0, 2, 20, 4, b, 0, 0);  // rows 0-3 onto rows 2-5
    for (int y = 0; y < 4; ++y) EXPECT_EQ(b.GetPixel(3, y + 2), RGB(10 * y, 0, 0)) << y;
}
