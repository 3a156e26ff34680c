#include "monitor/AddressBook/TextSweep.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Units that lie on the edges of the word-at-a-time test: zero, one, the top
// bit set or just clear, all bits, and units that share a byte with 'a'.
const char16_t kUnits[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0xFFFE,
                           u'a',   0x0161, 0x6100, u'b',   u'王',  0xD83D, 0xDE00};

std::u16string RandomText(std::mt19937& rng, size_t maxSize) {
    std::uniform_int_distribution<size_t> size(0, maxSize), unit(0, std::size(kUnits) - 1);
    std::u16string text(size(rng), u' ');
    for (char16_t& c : text) c = kUnits[unit(rng)];
    return text;
}

}  // namespace

// The sweep finds what the plain find finds, at every start, for texts over
// a few tricky units: matches at both ends, across the words it reads, one
// unit short of the end, parts longer than the text, the empty part.
TEST(TextSweep, FindsWhatThePlainFindFinds) {
    std::mt19937 rng(28);
    size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = RandomText(rng, 40);
        std::u16string part = RandomText(rng, 3);
        // Often a piece of the text itself, so that most parts are found.
        if (round % 2 && !text.empty()) {
            const size_t at = rng() % text.size();
            part = text.substr(at, 1 + rng() % 4);
        }
        for (size_t from = 0; from <= text.size() + 1; ++from) {
            const std::u16string_view t(text), p(part);
            const size_t expected = t.find(p, from);
            ASSERT_EQ(FindText(t, p, from), expected)
                << "round " << round << " from " << from << " sizes " << text.size() << "/"
                << part.size();
            found += expected != std::u16string_view::npos;
        }
    }
    EXPECT_GT(found, 10000u);
}
