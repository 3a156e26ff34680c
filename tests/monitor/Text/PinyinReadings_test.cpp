#include "monitor/Text/PinyinReadings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/CodePage.h"

namespace {

std::set<std::string> Readings(char16_t c) {
    std::set<std::string> out;
    for (uint16_t y : PinyinReadingsOf(c)) out.insert(std::string(PinyinSyllable(y)));
    return out;
}

TEST(PinyinReadingsOf, PolyphonesHaveEveryReading) {
    const struct {
        char16_t c;
        std::set<std::string> readings;
    } cases[] = {
        {u'单', {"dan", "shan", "chan"}},
        {u'曾', {"zeng", "ceng"}},
        {u'解', {"jie", "xie"}},
        {u'张', {"zhang"}},
        {u'绿', {"lv", "lu"}},  // u-umlaut written v
        {u'女', {"nv", "ru"}},
        {u'㐀', {"qiu"}},       // extension A
        {u'\uF92C', {"lang"}},  // a compatibility ideograph reads as 郎
        {u'a', {}},
        {u'，', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string(1, c.c).size());
        EXPECT_EQ(Readings(c.c), c.readings) << int(c.c);
    }
    EXPECT_EQ(PinyinSyllable(PinyinSyllableCount()), "");
}

// Every character of GB2312's two levels, and of GBK's hanzi beyond them as
// far as the dictionaries know them, has a reading of lower-case letters.
TEST(PinyinReadingsOf, CoversGb2312AndNearlyAllOfGbk) {
    size_t gb2312 = 0, gbk = 0, gbkWith = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const bool inGb2312 = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 &&
                                  !(lead == 0xD7 && trail >= 0xFA);
            // GBK's hanzi: GB2312's, then the areas GBK/3 and GBK/4.
            const bool hanzi = inGb2312 || lead <= 0xA0 || (lead >= 0xAA && trail <= 0xA0);
            if (!hanzi) continue;
            std::u16string c;
            const char bytes[] = {char(lead), char(trail)};
            if (!plat::MultiByteToWide(plat::CP_GBK, {bytes, 2}, c) || c.size() != 1) continue;
            const std::set<std::string> readings = Readings(c[0]);
            for (const std::string& r : readings)
                ASSERT_EQ(r.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << r;
            if (inGb2312) {
                ++gb2312;
                EXPECT_FALSE(readings.empty()) << std::hex << lead << trail;
            } else if (c[0] >= 0x3400 && c[0] <= 0x9FFF) {
                ++gbk;
                gbkWith += !readings.empty();
            }
        }
    }
    EXPECT_EQ(gb2312, 6763u);
    EXPECT_GT(gbk, 14000u);
    // A few dozen rare characters (units such as 瓩) have no reading in
    // either dictionary.
    EXPECT_GT(gbkWith, gbk - 100);
}

}  // namespace
