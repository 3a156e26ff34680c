#include "monitor/Text/JsonCleanStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Cleaned {
    std::u16string text;
    bool cut = false;
    uint64_t kept = 0, openAt = 0;
    bool operator==(const Cleaned&) const = default;
};

Cleaned Clean(std::u16string_view text, size_t piece) {
    CJsonCleanStream cleaner;
    Cleaned out;
    for (size_t at = 0; at < text.size(); at += piece)
        cleaner.Feed(text.data() + at, std::min(piece, text.size() - at), out.text);
    out.cut = cleaner.Finish();
    out.kept = cleaner.Kept();
    out.openAt = cleaner.OpenStringAt();
    return out;
}

}  // namespace

// Whole strings are taken at once where they fit in a piece: fed a unit or a
// few at a time, the cleaning keeps what it keeps of the whole text, with
// escapes, comments and strings across every edge.
TEST(JsonCleanStream, PiecesOfAnySizeCleanAsTheWholeText) {
    const std::u16string texts[] = {
        u"{\"a\":\"x\\\"y\\\\\",\"b\" : [1, \"\"] , \"c\":\"中文\"}",
        u"{ # note\n\"a\":/* \"not\" */\"b\\\"\",// x\n\"c\":\"\\\\\\\"\"}",
        u"{\"a\":\"open string \\\"",
        u"{\"a\":1}/",
        u"{\"a\":\"b\"}\u4e2d\"c\"",
        u"\"\"\"\"\"\\\"\"",
    };
    for (const std::u16string& text : texts) {
        const Cleaned whole = Clean(text, text.size() + 1);
        EXPECT_FALSE(whole.text.empty());
        for (size_t piece : {1, 2, 3, 5, 8}) EXPECT_EQ(Clean(text, piece), whole) << piece;
    }
}
