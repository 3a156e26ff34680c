// Mixed Latin, punctuation and ideographs in the faces the windows use: each
// character is drawn in the cell its measured width gives it, spaces keep
// their width, and the drawn text ends where the measurement says.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "support/Screenshots.h"

#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kHeight = 24;

// Drawn black on white from x = 2, so that ink left of the origin shows too.
Bitmap Drawn(std::u16string_view text, const Font& font, int width) {
    Bitmap b(width, kHeight);
    Canvas c(b);
    c.FillSolidRect({0, 0, width, kHeight}, RGB(255, 255, 255));
    c.DrawText(text, {2, 0, width, kHeight}, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
               font, RGB(0, 0, 0));
    return b;
}

bool Inked(const Bitmap& b, int x) {
    for (int y = 0; y < b.Height(); ++y)
        if (GetRValue(b.GetPixel(x, y)) < 160) return true;
    return false;
}

// The last inked column, -1 when there is none.
int InkEnd(const Bitmap& b) {
    for (int x = b.Width() - 1; x >= 0; --x)
        if (Inked(b, x)) return x;
    return -1;
}

int InkStart(const Bitmap& b) {
    for (int x = 0; x < b.Width(); ++x)
        if (Inked(b, x)) return x;
    return -1;
}

struct FaceCase {
    const char* name;
    Font font;
};

std::vector<FaceCase> WindowFaces() {
    return {{"song12", Font(u"宋体", 12)},
            {"song12-semibold", Font(u"宋体", 12, FW_SEMIBOLD)},
            {"song13", Font(u"宋体", 13)},
            {"song14", Font(u"宋体", 14)},
            {"song16-semibold", Font(u"宋体", 16, FW_SEMIBOLD)},
            {"arial15", Font(u"Arial", 15)},
            {"arial15-semibold", Font(u"Arial", 15, FW_SEMIBOLD)}};
}

// What the compose windows, the address book and the login window show.
const std::u16string kTexts[] = {
    u"王伟;李娜",
    u"\"刘洋文\" <liu.yw@yunfan.example.com>;蔡强",
    u"各位好：本季度(Q3)的-经营报告“见附件”，请于周五前反馈",
    u"Quarterly report demo@yunfan.example.com",
    u"云帆科技-总裁办 (3) ‘客户’ a.b_c",
};

}  // namespace

// Each character, added to the text before it, inks no column left of where
// that text's measured width ends, and the text so far ends its ink within its
// measured width: no glyph reaches into its neighbour's cell. (A Latin face's
// underscore and brackets may overhang their advance by a pixel, as they are
// designed to; the song faces' glyphs keep to their cells.)
TEST(TextLayouts, EveryCharacterIsDrawnInItsOwnCell) {
    for (const FaceCase& face : WindowFaces()) {
        const int overhang = face.font.AsciiFamilyList().empty() ? 0 : 1;
        for (const std::u16string& text : kTexts) {
            const int width = MeasureText(text, face.font).cx + 40;
            Bitmap before = Drawn(u"", face.font, width);
            for (size_t i = 1; i <= text.size(); ++i) {
                const std::u16string_view shorter = std::u16string_view(text).substr(0, i - 1);
                const std::u16string_view longer = std::u16string_view(text).substr(0, i);
                const Bitmap after = Drawn(longer, face.font, width);
                const int cellStart = 2 + MeasureText(shorter, face.font).cx;
                const std::string what = std::string(face.name) + ": '" +
                                         Utf16ToUtf8(text.substr(i - 1, 1)) + "' of \"" +
                                         Utf16ToUtf8(text) + "\"";
                for (int x = 0; x < cellStart - overhang; ++x)
                    if (Inked(after, x) && !Inked(before, x)) {
                        ADD_FAILURE() << what << " inks column " << x << ", left of its cell at "
                                      << cellStart;
                        break;
                    }
                EXPECT_LE(InkEnd(after), 2 + MeasureText(longer, face.font).cx - 1 + overhang)
                    << what << " inks beyond the measured width";
                before = after;
            }
        }
    }
}

// The drawn text ends within its measured width, and no more than a glyph's
// side bearing short of it; a space between two letters is as wide as a
// space measured alone, in the picture as in the measurement.
TEST(TextLayouts, DrawnWidthIsTheMeasuredWidthAndSpacesKeepTheirs) {
    for (const FaceCase& face : WindowFaces()) {
        for (const std::u16string& text : kTexts) {
            const SIZE measured = MeasureText(text, face.font);
            const Bitmap b = Drawn(text, face.font, measured.cx + 40);
            const int drawnEnd = InkEnd(b) + 1 - 2;
            EXPECT_LE(drawnEnd, measured.cx) << face.name << ": " << Utf16ToUtf8(text);
            EXPECT_GE(drawnEnd, measured.cx - 3) << face.name << ": " << Utf16ToUtf8(text);
        }
        const int space = MeasureText(u" ", face.font).cx;
        EXPECT_GE(space, 2) << face.name;
        for (const char16_t* pair : {u"yr", u"ld", u"王Q", u"t李", u">;"}) {
            std::u16string joined(pair), spaced = joined;
            spaced.insert(1, 1, u' ');
            EXPECT_EQ(MeasureText(spaced, face.font).cx, MeasureText(joined, face.font).cx + space)
                << face.name << ": " << Utf16ToUtf8(joined);
            const int width = MeasureText(spaced, face.font).cx + 40;
            // The second character's ink moves right by exactly the space.
            const Bitmap j = Drawn(joined, face.font, width), s = Drawn(spaced, face.font, width);
            const int firstEnd = InkEnd(Drawn(joined.substr(0, 1), face.font, width));
            auto secondStart = [&](const Bitmap& b) {
                for (int x = firstEnd + 1; x < b.Width(); ++x)
                    if (Inked(b, x) && !Inked(Drawn(joined.substr(0, 1), face.font, width), x))
                        return x;
                return -1;
            };
            EXPECT_EQ(secondStart(s) - secondStart(j), space) << face.name << ": " << Utf16ToUtf8(joined);
        }
    }
}

// A picture of the mixed texts in every face, for a person to look at.
TEST(TextLayouts, MixedTextPicture) {
    const int width = 560, rowHeight = 20;
    const auto faces = WindowFaces();
    Bitmap b(width, rowHeight * int(faces.size() * std::size(kTexts)) + 4);
    Canvas c(b);
    c.FillSolidRect({0, 0, b.Width(), b.Height()}, RGB(255, 255, 255));
    int y = 2;
    for (const FaceCase& face : faces)
        for (const std::u16string& text : kTexts) {
            RECT r{4, y, width, y + rowHeight};
            c.DrawText(text, r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, face.font,
                       RGB(0, 0, 0));
            y += rowHeight;
        }
    EXPECT_GT(InkStart(b), 0);
    EXPECT_TRUE(b.SavePng(qntest::ScreenshotFile(u"mixed-text.png")));
}
