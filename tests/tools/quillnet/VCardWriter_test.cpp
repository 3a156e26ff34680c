// The vCard writer's folding at 75 octets, never inside a UTF-8 character, and
// its escaping of text values.
#include "tools/quillnet/VCardWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Times(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(VCardWriter, FoldsAt75OctetsBetweenCharacters) {
    const std::string han = "中";   // 3 octets
    const std::string emoji = "😀";  // 4 octets
    const struct {
        std::string line;
        std::string folded;
    } cases[] = {
        {Times("a", 75), Times("a", 75) + "\r\n"},
        {Times("a", 76), Times("a", 75) + "\r\n a\r\n"},
        // A continuation holds 74 octets after its blank.
        {Times("a", 150), Times("a", 75) + "\r\n " + Times("a", 74) + "\r\n a\r\n"},
        {Times(han, 25), Times(han, 25) + "\r\n"},
        {Times(han, 26), Times(han, 25) + "\r\n " + han + "\r\n"},
        // A character that would cross the 75th octet moves to the next line.
        {"a" + Times(han, 25), "a" + Times(han, 24) + "\r\n " + han + "\r\n"},
        {"ab" + Times(emoji, 19), "ab" + Times(emoji, 18) + "\r\n " + emoji + "\r\n"},
        {"", "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoldVCardLine(c.line), c.folded) << c.line;
        for (size_t start = 0, end; (end = c.folded.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            EXPECT_LE(end - start, 75u);
    }
}

TEST(VCardWriter, EscapesTextValues) {
    const struct {
        std::u16string text;
        std::string escaped;
    } cases[] = {
        {u"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {u"x\r\ny\nz\rw", "x\\ny\\nz\\nw"},
        {u"\r\n\r\n", "\\n\\n"},
        {u"\x01"
         u"tab\there\x7f",
         "tab\there\x7f"},
        {u"王伟 \"Wang\" 😀", "王伟 \"Wang\" 😀"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeVCardText(c.text), c.escaped) << c.escaped;
}

// A card's name and organisation: the first address stands in for a missing
// name, and an organisation without a department has one component.
TEST(VCardWriter, CardOfAContactWithoutNameOrDepartment) {
    ExportContact c;
    c.email = u" first@quillnet.test ;second@quillnet.test;";
    c.company = u"Acme; Inc.";
    EXPECT_EQ(VCardOf(c),
              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:first@quillnet.test\r\nN:;;;;\r\n"
              "EMAIL;PREF=1:first@quillnet.test\r\nEMAIL:second@quillnet.test\r\n"
              "ORG:Acme\\; Inc.\r\nEND:VCARD\r\n");
    c.department = u"研发部";
    c.group = u"研发部, 北京";
    const std::string card = VCardOf(c);
    EXPECT_NE(card.find("\r\nORG:Acme\\; Inc.;研发部\r\n"), std::string::npos) << card;
    EXPECT_NE(card.find("\r\nCATEGORIES:研发部\\, 北京\r\n"), std::string::npos) << card;
}

}  // namespace
