#include "monitor/Text/UnitScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// Both finds give what a plain loop gives, from every start, over units on
// the edges of the word test (zero, one, the top bit, all bits, a unit that
// shares a byte with the one sought) and texts longer and shorter than a word.
TEST(UnitScan, FindsWhatAPlainLoopFinds) {
    const char16_t units[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0x8001, 0xFFFF,
                              u'"',   u'\\',  0x2200, 0x5C22, 0x225C, u'a'};
    std::mt19937 rng(28);
    size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::u16string text(rng() % 30, u' ');
        for (char16_t& c : text) c = units[rng() % std::size(units)];
        const char16_t a = units[rng() % std::size(units)], b = units[rng() % std::size(units)];
        for (size_t from = 0; from <= text.size(); ++from) {
            size_t one = from, either = from;
            while (one < text.size() && text[one] != a) ++one;
            while (either < text.size() && text[either] != a && text[either] != b) ++either;
            ASSERT_EQ(FindUnit(text.data(), from, text.size(), a), one) << round;
            ASSERT_EQ(FindEitherUnit(text.data(), from, text.size(), a, b), either) << round;
            found += one < text.size();
        }
    }
    EXPECT_GT(found, 10000u);
}
