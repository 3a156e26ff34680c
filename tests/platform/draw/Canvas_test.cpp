// The drawing under the skinned windows, on every backend: text layout,
// decoding, blits, clips, paths, and a picture of them for a person to look at.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "support/Screenshots.h"

using namespace plat;

namespace {

// The columns holding ink of a colour far from white.
std::pair<int, int> InkColumns(const Bitmap& b) {
    int first = -1, last = -1;
    for (int x = 0; x < b.Width(); ++x)
        for (int y = 0; y < b.Height(); ++y)
            if (GetRValue(b.GetPixel(x, y)) < 128 && b.GetAlpha(x, y) > 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

Bitmap TextPicture(std::u16string_view text, uint32_t format, int width = 200) {
    Bitmap b(width, 20);
    Canvas c(b);
    c.FillSolidRect({0, 0, width, 20}, RGB(255, 255, 255));
    c.DrawText(text, {0, 0, width, 20}, format | DT_SINGLELINE | DT_VCENTER, Font(u"宋体", 12), RGB(0, 0, 0));
    return b;
}

}  // namespace

bool ColumnHasInk(const Bitmap& b, int x) {
    for (int y = 0; y < b.Height(); ++y)
        if (GetRValue(b.GetPixel(x, y)) < 200) return true;
    return false;
}

// The menus' captions quote the recipient boxes between ideographs: each
// quote must be drawn there as a mark of its own, apart from the ideograph it
// faces (the sharp bitmap face draws the opening quote onto the ideograph
// after it, where it shows as one faint tick).
TEST(Canvas, CurlyQuotesStandApartFromTheIdeographsTheyFace) {
    for (auto [opening, closing] : {std::pair{u"\u201C", u"\u201D"}, {u"\u2018", u"\u2019"}}) {
        const std::u16string before = u"添加到", inside = u"收件人";
        const Bitmap whole = TextPicture(before + opening + inside + closing, DT_LEFT);
        // The opening quote adds ink after the text before it, and a blank
        // column follows that ink.
        const int beforeEnd = InkColumns(TextPicture(before, DT_LEFT)).second;
        const int openEnd = InkColumns(TextPicture(before + opening, DT_LEFT)).second;
        EXPECT_GT(openEnd, beforeEnd + 1);
        EXPECT_FALSE(ColumnHasInk(whole, openEnd + 1)) << "opening quote touches the ideograph";
        // The closing quote: a blank column between the ideograph and its ink.
        const int insideEnd = InkColumns(TextPicture(before + opening + inside, DT_LEFT)).second;
        EXPECT_FALSE(ColumnHasInk(whole, insideEnd + 1)) << "closing quote touches the ideograph";
        EXPECT_GT(InkColumns(whole).second, insideEnd + 1);
    }
}

TEST(Canvas, TextIsAlignedMeasuredAndCutWithAnEllipsis) {
    int w = MeasureText(u"联系人", Font(u"宋体", 12)).cx;
    EXPECT_GT(w, 24);
    EXPECT_LT(w, 48);
    EXPECT_GT(MeasureText(u"Arial", Font(u"Arial", 15)).cx, MeasureText(u"Arial", Font(u"Arial", 12)).cx);
    auto left = InkColumns(TextPicture(u"联系人", DT_LEFT));
    auto centre = InkColumns(TextPicture(u"联系人", DT_CENTER));
    auto right = InkColumns(TextPicture(u"联系人", DT_RIGHT));
    EXPECT_LT(left.first, 3);
    EXPECT_NEAR((centre.first + centre.second) / 2, 100, 3);
    EXPECT_GT(right.second, 195);
    // Cut at the box's width instead of running past it.
    std::u16string longText(40, u'字');
    auto cut = InkColumns(TextPicture(longText, DT_LEFT | DT_END_ELLIPSIS, 120));
    EXPECT_LT(cut.second, 120);
    Bitmap wide(300, 20);
    {
        Canvas c(wide);
        c.FillSolidRect({0, 0, 300, 20}, RGB(255, 255, 255));
        c.DrawText(longText, {0, 0, 120, 20}, DT_SINGLELINE | DT_END_ELLIPSIS, Font(), RGB(0, 0, 0));
    }
    EXPECT_LT(InkColumns(wide).second, 120);
    RECT calc{10, 10, 10, 10};
    Bitmap any(10, 10);
    Canvas c(any);
    int h = c.DrawText(u"联系人", calc, DT_CALCRECT | DT_SINGLELINE, Font(), 0);
    EXPECT_EQ(calc.Width(), w);
    EXPECT_EQ(calc.Height(), h);
}

// Several lines: a long text breaks within the width, between ideographs
// and at spaces, and DT_CALCRECT gives the height of all its lines; "&&" is
// one "&" and a lone "&" shows nothing.
TEST(Canvas, WordBreaksFillLinesAndPrefixesAreTakenOut) {
    const Font song(u"宋体", 12);
    const int line = LineHeight(song);
    Bitmap any(10, 10);
    Canvas c(any);
    for (const std::u16string& text : {std::u16string(u"联系人联系人联系人联系人"),
                                       std::u16string(u"Quarterly report demo example com")}) {
        RECT r{0, 0, 80, 0};
        const int h = c.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX, song, 0);
        EXPECT_GE(h, 2 * line) << Utf16ToUtf8(text);
        EXPECT_EQ(r.Height(), h);
        EXPECT_LE(r.Width(), 80);
        Bitmap b(80, h + 4);
        Canvas onto(b);
        onto.FillSolidRect({0, 0, 80, h + 4}, RGB(255, 255, 255));
        onto.DrawText(text, {0, 0, 80, h + 4}, DT_WORDBREAK | DT_NOPREFIX, song, RGB(0, 0, 0));
        bool lastLineInked = false;
        for (int y = h - line; y < h; ++y)
            for (int x = 0; x < 80; ++x) lastLineInked = lastLineInked || GetRValue(b.GetPixel(x, y)) < 128;
        EXPECT_TRUE(lastLineInked) << Utf16ToUtf8(text);
    }
    RECT one{0, 0, 0, 0}, two{0, 0, 0, 0};
    c.DrawText(u"A&&B", one, DT_CALCRECT | DT_SINGLELINE, song, 0);
    c.DrawText(u"A&B", two, DT_CALCRECT | DT_SINGLELINE, song, 0);
    EXPECT_EQ(one.Width(), MeasureText(u"A&B", song).cx);
    EXPECT_EQ(two.Width(), MeasureText(u"AB", song).cx);
}

TEST(Canvas, PicturesDecodeFromMemoryAndBrokenBytesGiveNothing) {
    Bitmap b(3, 2);
    {
        Canvas c(b);
        c.FillSolidRect({0, 0, 1, 2}, RGB(255, 0, 0));
        c.FillAlphaRect({1, 0, 2, 2}, RGB(0, 0, 255), 128);
    }
    Bitmap back = Bitmap::Decode(b.EncodePng());
    ASSERT_EQ(back.Width(), 3);
    EXPECT_EQ(back.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_NEAR(back.GetAlpha(1, 1), 128, 1);
    EXPECT_EQ(back.GetAlpha(2, 0), 0);
    EXPECT_TRUE(Bitmap::Decode("GIF89a but nothing more").IsNull());
    EXPECT_TRUE(Bitmap::Decode("").IsNull());
}

// The other kinds the skins and the address cards hold: a GIF's first frame,
// its transparent colour as alpha 0, and a bottom-up 24-bit BMP.
TEST(Canvas, GifAndBmpPicturesDecode) {
    using namespace std::string_literals;
    // One white pixel (colour 0 of a white and black table); the graphic
    // control block makes colour 0 transparent.
    const std::string head = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"s;
    const std::string transparent = "!\xf9\x04\x01\x00\x00\x00\x00"s;
    const std::string image = ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;"s;
    const Bitmap white = Bitmap::Decode(head + image);
    ASSERT_EQ(white.Width(), 1);
    EXPECT_EQ(white.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(white.GetAlpha(0, 0), 255);
    const Bitmap clear = Bitmap::Decode(head + transparent + image);
    ASSERT_EQ(clear.Width(), 1);
    EXPECT_EQ(clear.GetAlpha(0, 0), 0);

    // 2 x 2, bottom row first: blue, green / red, white.
    std::string bmp = "BM"s;
    auto put = [&bmp](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp += char((v >> (8 * i)) & 0xFF);
    };
    put(54 + 16, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(2, 4);
    put(2, 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    bmp += "\xff\x00\x00\x00\xff\x00\x00\x00"s;  // blue, green (BGR), two bytes of padding
    bmp += "\x00\x00\xff\xff\xff\xff\x00\x00"s;  // red, white
    const Bitmap b = Bitmap::Decode(bmp);
    ASSERT_EQ(b.Width(), 2);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(b.GetPixel(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(b.GetAlpha(1, 1), 255);
}

TEST(Canvas, BlitsCopyStretchAndBlendWithinTheClip) {
    Bitmap src(2, 1);
    {
        Canvas c(src);
        c.FillSolidRect({0, 0, 1, 1}, RGB(255, 0, 0));
        c.FillSolidRect({1, 0, 2, 1}, RGB(0, 255, 0));
    }
    Bitmap dst(20, 10);
    Canvas c(dst);
    c.FillSolidRect({0, 0, 20, 10}, RGB(255, 255, 255));
    // The green band stretched without pulling in its red neighbour.
    c.StretchBlt({0, 0, 10, 10}, src, {1, 0, 2, 1});
    EXPECT_EQ(dst.GetPixel(0, 5), RGB(0, 255, 0));
    EXPECT_EQ(dst.GetPixel(9, 5), RGB(0, 255, 0));
    EXPECT_EQ(dst.GetPixel(10, 5), RGB(255, 255, 255));
    c.SaveDC();
    c.IntersectClipRect({12, 0, 14, 10});
    c.BitBlt(10, 0, 10, 1, src, 0, 0);  // only the source's two pixels, and only inside the clip
    c.RestoreDC();
    EXPECT_EQ(dst.GetPixel(10, 0), RGB(255, 255, 255));
    EXPECT_EQ(dst.GetPixel(11, 0), RGB(255, 255, 255));
    c.BitBlt(10, 2, 10, 1, src, 0, 0);
    EXPECT_EQ(dst.GetPixel(10, 2), RGB(255, 0, 0));
    EXPECT_EQ(dst.GetPixel(11, 2), RGB(0, 255, 0));
    EXPECT_EQ(dst.GetPixel(12, 2), RGB(255, 255, 255));
    c.AlphaBlend({15, 5, 16, 6}, src, {0, 0, 1, 1}, 128);
    EXPECT_NEAR(GetGValue(dst.GetPixel(15, 5)), 127, 2);
    // A region clips the union of its rectangles.
    c.SaveDC();
    Region two = Region::FromRect({0, 8, 2, 10});
    two.AddRect({4, 8, 6, 10});
    c.IntersectClipRgn(two);
    c.FillSolidRect({0, 8, 20, 10}, RGB(0, 0, 0));
    c.RestoreDC();
    EXPECT_EQ(dst.GetPixel(1, 9), RGB(0, 0, 0));
    EXPECT_EQ(dst.GetPixel(3, 9), RGB(0, 255, 0));
    EXPECT_EQ(dst.GetPixel(5, 9), RGB(0, 0, 0));
}

TEST(Canvas, ExcludedRectanglesAreLeftAlone) {
    Bitmap dst(20, 20);
    Canvas c(dst);
    c.FillSolidRect({0, 0, 20, 20}, RGB(0, 255, 0));
    c.IntersectClipRect({0, 12, 20, 16});
    c.ExcludeClipRect({2, 10, 6, 14});  // reaching out of the clip
    c.ExcludeClipRect({4, 12, 8, 16});  // overlapping the first
    c.FillSolidRect({0, 0, 20, 20}, RGB(0, 0, 255));
    const struct {
        int x, y;
        COLORREF colour;
    } expected[] = {
        {1, 13, RGB(0, 0, 255)},  {3, 13, RGB(0, 255, 0)}, {5, 13, RGB(0, 255, 0)},
        {7, 15, RGB(0, 255, 0)},  {3, 15, RGB(0, 0, 255)}, {10, 13, RGB(0, 0, 255)},
        {10, 17, RGB(0, 255, 0)},  // outside the clip
    };
    for (const auto& e : expected) EXPECT_EQ(dst.GetPixel(e.x, e.y), e.colour) << e.x << "," << e.y;
}


// A gradient keeps its end colours beyond its ends; the origin moves what is
// drawn and RestoreDC brings it and the clip back; Clear replaces the pixels
// inside the clip alone, alpha included.
TEST(Canvas, GradientsPadOriginsRestoreAndClearStaysInTheClip) {
    Bitmap b(40, 40);
    Canvas c(b);
    c.FillPath(Path().Rect(0, 0, 40, 20),
               Brush::Linear(10, 0, 30, 0, {{0, RGB(255, 0, 0), 255}, {1, RGB(0, 0, 255), 255}}));
    EXPECT_EQ(b.GetPixel(2, 10), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(37, 10), RGB(0, 0, 255));
    const COLORREF middle = b.GetPixel(20, 10);
    EXPECT_NEAR(GetRValue(middle), 128, 20);
    EXPECT_NEAR(GetBValue(middle), 128, 20);
    EXPECT_EQ(b.GetAlpha(20, 10), 255);
    EXPECT_EQ(b.GetAlpha(20, 30), 0) << "outside the path";

    c.SaveDC();
    c.OffsetOrigin(10, 20);
    c.IntersectClipRect({0, 0, 10, 10});
    EXPECT_EQ(c.ClipBox(), (RECT{0, 0, 10, 10}));
    c.FillSolidRect({-5, -5, 5, 5}, RGB(0, 200, 0));
    c.RestoreDC();
    EXPECT_EQ(c.Origin().x, 0);
    EXPECT_EQ(b.GetPixel(12, 22), RGB(0, 200, 0));
    EXPECT_EQ(b.GetAlpha(8, 22), 0) << "left of the clip";
    EXPECT_EQ(c.ClipBox(), (RECT{0, 0, 40, 40}));

    c.SaveDC();
    c.IntersectClipRect({0, 0, 20, 40});
    c.Clear(RGB(10, 20, 30), 100);
    c.RestoreDC();
    EXPECT_EQ(b.GetAlpha(2, 10), 100) << "cleared, not blended";
    EXPECT_EQ(b.GetAlpha(12, 22), 100);
    EXPECT_EQ(b.GetPixel(37, 10), RGB(0, 0, 255)) << "outside the clip";
}

// Antialiased edges of a filled circle are partly covered; without
// antialiasing every pixel is in or out.
TEST(Canvas, TheAntialiasSwitchDecidesOnPartlyCoveredEdges) {
    for (bool on : {true, false}) {
        Bitmap b(30, 30);
        Canvas c(b);
        c.SetAntialias(on);
        c.FillPath(Path().Ellipse(3, 3, 24, 24), Brush::Solid(RGB(0, 0, 0)));
        int partial = 0, full = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const int a = b.GetAlpha(x, y);
                partial += a > 0 && a < 255;
                full += a == 255;
            }
        EXPECT_GT(full, 300) << on;
        if (on)
            EXPECT_GT(partial, 20);
        else
            EXPECT_EQ(partial, 0);
    }
}

// The faces, a picture with alpha, a gradient and a stroked path of the
// windows, drawn for a person to look at; the picture also goes through the
// PNG encoder and decoder unchanged.
TEST(Canvas, SamplePicture) {
    Bitmap b(360, 200);
    Canvas c(b);
    c.FillSolidRect({0, 0, 360, 200}, RGB(255, 255, 255));
    const struct {
        Font font;
        const char16_t* text;
    } lines[] = {
        {Font(u"宋体", 12), u"联系人 王伟;李娜 <liu.yw@yunfan.example.com>"},
        {Font(u"宋体", 12, FW_BOLD), u"通讯录同步 Address book 2024"},
        {Font(u"Arial", 15), u"Arial 15: Quarterly report 各位好"},
        {Font(u"Arial", 15, FW_NORMAL, false, true), u"&Sign in (underlined)"},
    };
    int y = 4;
    for (const auto& line : lines) {
        RECT r{6, y, 354, y + 20};
        c.DrawText(line.text, r, DT_LEFT | DT_SINGLELINE | DT_VCENTER, line.font, RGB(30, 30, 30));
        y += 22;
    }
    // A half-transparent red square with an opaque blue core, blended over a
    // gradient band, and a rounded frame stroked across both.
    c.FillPath(Path().Rect(6, 100, 348, 90),
               Brush::Linear(6, 0, 354, 0, {{0, RGB(40, 120, 220), 255}, {1, RGB(250, 250, 250), 255}}));
    std::vector<uint32_t> argb(40 * 40, 0x80FF0000u);
    for (int py = 10; py < 30; ++py)
        for (int px = 10; px < 30; ++px) argb[size_t(py * 40 + px)] = 0xFF0000FFu;
    const Bitmap square = Bitmap::Decode(Bitmap::FromArgb(40, 40, argb).EncodePng());
    ASSERT_FALSE(square.IsNull());
    c.DrawBitmap(20, 125, square);
    c.StretchBlt({80, 110, 160, 190}, square, {0, 0, 40, 40});
    c.AlphaBlend({180, 125, 220, 165}, square, {0, 0, 40, 40}, 128);
    c.StrokePath(Path().RoundRect(240, 112, 100, 66, 12), Brush::Solid(RGB(20, 20, 20), 200), 2);
    EXPECT_EQ(b.GetPixel(40, 145), RGB(0, 0, 255));
    EXPECT_NEAR(GetRValue(b.GetPixel(22, 127)), 180, 40) << "red over the band, half of each";
    EXPECT_TRUE(b.SavePng(qntest::ScreenshotFile(u"draw-sample.png")));
    const Bitmap back = Bitmap::Decode(b.EncodePng());
    ASSERT_EQ(back.Width(), b.Width());
    EXPECT_EQ(back.ToArgb(), b.ToArgb());
}
