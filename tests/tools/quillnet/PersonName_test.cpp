// Family and given name from the one name field.
#include "tools/quillnet/PersonName.h"

#include <gtest/gtest.h>

namespace {

TEST(PersonName, SplitsChineseLatinAndTransliteratedNames) {
    const struct {
        std::u16string name, family, given;
    } cases[] = {
        {u"王伟", u"王", u"伟"},
        {u"欧阳娜娜", u"欧阳", u"娜娜"},
        {u"诸葛亮", u"诸葛", u"亮"},
        {u"欧阳", u"欧", u"阳"},  // the compound surname alone is a surname and a name
        {u"赵", u"赵", u""},
        {u" 王伟 ", u"王", u"伟"},
        {u"Pat O'Brien", u"O'Brien", u"Pat"},
        {u"Anne Marie  Dupont", u"Dupont", u"Anne Marie"},
        {u"约翰·史密斯", u"史密斯", u"约翰"},
        {u"admin", u"admin", u""},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        const PersonName n = SplitPersonName(c.name);
        EXPECT_EQ(n.family, c.family);
        EXPECT_EQ(n.given, c.given);
    }
}

}  // namespace
