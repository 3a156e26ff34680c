// Icon files and icon handles: the image of the asked size picked from the
// file's directory, handles that know when they are gone, and drawing.
#include "platform/draw/Icon.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "platform/File.h"

using namespace plat;

namespace {

// Little-endian, as the icon file's numbers are.
void Put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// A square of one colour with a transparent top-left pixel, as an icon entry
// holds it: a 32-bit bitmap (colour rows, then mask rows, bottom-up) or a PNG.
struct Image {
    int size;
    COLORREF colour;
    bool png;
};

std::string EntryBytes(const Image& im) {
    const uint32_t argb = 0xFF000000u | uint32_t(GetRValue(im.colour)) << 16 |
                          uint32_t(GetGValue(im.colour)) << 8 | GetBValue(im.colour);
    std::vector<uint32_t> pixels(size_t(im.size * im.size), argb);
    pixels[0] = 0;
    if (im.png) return Bitmap::FromArgb(im.size, im.size, pixels).EncodePng();
    std::string dib;
    Put(dib, 40, 4);
    Put(dib, uint32_t(im.size), 4);
    Put(dib, uint32_t(im.size * 2), 4);
    Put(dib, 1, 2);
    Put(dib, 32, 2);
    for (int i = 0; i < 6; ++i) Put(dib, 0, 4);
    for (int y = im.size - 1; y >= 0; --y)
        for (int x = 0; x < im.size; ++x) {
            uint32_t p = pixels[size_t(y * im.size + x)];
            Put(dib, p, 4);  // little-endian BGRA
        }
    dib.append(size_t(((im.size + 31) / 32) * 4 * im.size), '\0');
    return dib;
}

std::string IconFile(const std::vector<Image>& images) {
    std::string dir, body;
    Put(dir, 0, 2);
    Put(dir, 1, 2);
    Put(dir, uint32_t(images.size()), 2);
    for (const Image& im : images) {
        const std::string bytes = EntryBytes(im);
        dir += char(im.size);
        dir += char(im.size);
        dir += std::string(2, '\0');
        Put(dir, 1, 2);
        Put(dir, 32, 2);
        Put(dir, uint32_t(bytes.size()), 4);
        Put(dir, uint32_t(6 + 16 * images.size() + body.size()), 4);
        body += bytes;
    }
    return dir + body;
}

constexpr COLORREF kRed = RGB(200, 30, 30), kGreen = RGB(30, 160, 60), kBlue = RGB(40, 70, 210);

}  // namespace

TEST(Icon, TheImageOfTheAskedSizeIsPickedAndOtherSizesAreScaledFromTheNextLarger) {
    const std::string file =
        IconFile({{48, kRed, true}, {32, kGreen, false}, {16, kBlue, false}});
    struct Case {
        int size;
        COLORREF colour;
        bool ownPixels;  // the entry as it is: its transparent corner stays sharp
    };
    const Case cases[] = {
        {16, kBlue, true}, {32, kGreen, true}, {48, kRed, true},
        {24, kGreen, false},  // from the 32
        {64, kRed, false},    // nothing larger: from the largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bitmap b = DecodeIconImage(file, c.size, c.size);
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(b.Width(), c.size);
        EXPECT_EQ(b.Height(), c.size);
        EXPECT_EQ(b.GetPixel(c.size / 2, c.size / 2), c.colour);
        EXPECT_EQ(b.GetAlpha(c.size - 1, c.size - 1), 255);
        if (c.ownPixels) {
            EXPECT_EQ(b.GetAlpha(0, 0), 0);
            EXPECT_EQ(b.GetAlpha(1, 0), 255);
        }
    }
    // What is no icon file, or points outside itself, gives no image.
    std::string cut = file.substr(0, file.size() - 100);
    std::string cursor = file;
    cursor[2] = 2;
    for (const std::string& bad : {std::string(), std::string("\0\0\1\0", 4), cut, cursor,
                                   std::string("not an icon at all")})
        EXPECT_TRUE(DecodeIconImage(bad, 16, 16).IsNull());
    EXPECT_TRUE(DecodeIconImage(file, 0, 16).IsNull());
}

TEST(Icon, AHandleDrawsItsImageUntilItIsDestroyed) {
    qntest::TempDir dir;
    const std::u16string path = dir.Join(u"app.ico");
    ASSERT_TRUE(WriteFile(path, IconFile({{32, kGreen, false}, {16, kBlue, false}})));
    HICON small = LoadIconFile(path, 16, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(GetIconImage(small).Width(), 16);
    EXPECT_EQ(LoadIconFile(dir.Join(u"missing.ico"), 16, 16), nullptr);

    Bitmap target(40, 20);
    Canvas dc(target);
    dc.FillSolidRect({0, 0, 40, 20}, RGB(255, 255, 255));
    EXPECT_TRUE(DrawIconEx(dc, 2, 2, small));  // its own size
    EXPECT_TRUE(DrawIconEx(dc, 20, 0, small, 8, 8));
    EXPECT_EQ(target.GetPixel(2, 2), RGB(255, 255, 255)) << "the transparent corner";
    EXPECT_EQ(target.GetPixel(17, 17), kBlue);
    EXPECT_EQ(target.GetPixel(18, 18), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(26, 6), kBlue);
    EXPECT_EQ(target.GetPixel(29, 6), RGB(255, 255, 255));

    HICON copy = CreateIconFromBitmap(GetIconImage(small));
    EXPECT_NE(copy, small);
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_FALSE(DestroyIcon(small));
    EXPECT_TRUE(GetIconImage(small).IsNull());
    EXPECT_FALSE(DrawIconEx(dc, 0, 0, small));
    EXPECT_EQ(GetIconImage(copy).GetPixel(8, 8), kBlue) << "a copy lives on";
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_EQ(CreateIconFromBitmap(Bitmap()), nullptr);
}
