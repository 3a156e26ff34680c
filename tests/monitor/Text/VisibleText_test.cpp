// Hidden characters of names and addresses spelled out for the reader.
#include "monitor/Text/VisibleText.h"

#include <gtest/gtest.h>

TEST(VisibleText, SpellsOutControlsAndInvisibleFormatCharactersOnly) {
    struct Case {
        std::u16string in, shown;
    };
    const Case kCases[] = {
        {u"张三 <zs@corp.test>", u"张三 <zs@corp.test>"},
        {u"a\\x1b", u"a\\x1b"},  // a backslash is kept: only what cannot be seen changes
        {u"\x1b]0;title\a\x1b[2J", u"\\x1b]0;title\\x07\\x1b[2J"},
        {u"x\r\nsigned in as root\t", u"x\\r\\nsigned in as root\\t"},
        {std::u16string(u"a\0b", 3), u"a\\x00b"},
        {u"\x7f\x85\x9b", u"\\x7f\\x85\\x9b"},
        {u"admin\u200b@corp.test", u"admin\\u200b@corp.test"},
        {u"\u202etset.proc@sz", u"\\u202etset.proc@sz"},
        {u"\u2066a\u2069\ufeff\u00ad", u"\\u2066a\\u2069\\ufeff\\xad"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ShowHiddenCharacters(c.in), c.shown);
        EXPECT_EQ(HasHiddenCharacter(c.in), c.in != c.shown);
    }
}
