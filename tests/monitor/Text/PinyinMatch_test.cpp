#include "monitor/Text/PinyinMatch.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

struct Case {
    const char16_t* name;
    const char16_t* typed;
    bool found;
};

const Case kCases[] = {
    // Initials, without regard to case.
    {u"张三", u"zs", true},
    {u"赵爽", u"zs", true},
    {u"张三", u"ZS", true},
    {u"张三", u"sz", false},
    {u"王小二", u"xe", true},  // from any character on
    {u"张三", u"zhs", true},   // zh, ch and sh are initials too
    // Whole syllables.
    {u"张三", u"zhangsan", true},
    {u"张三", u"ZhangSan", true},
    {u"张三", u"zhang", true},
    {u"张三", u"zhangsanfeng", false},
    {u"张三丰", u"zhangsanfeng", true},
    // Mixes.
    {u"张三", u"zsan", true},
    {u"张三", u"zhangs", true},
    {u"张三丰", u"zsanf", true},
    {u"张三丰", u"zhangsf", true},
    {u"张三丰", u"zhagsf", false},  // zha is no reading of 张, nor its start at the end
    {u"张三", u"zhangsn", false},
    // The last character reached may give the start of a reading.
    {u"张三", u"zhangsa", true},
    {u"张三", u"zsa", true},
    {u"张三", u"zha", true},
    {u"张三", u"zhangsanx", false},
    {u"张三丰", u"zhangsfe", true},
    {u"张三丰", u"zhangsafeng", false},  // only the last one
    // Blanks and apostrophes are left out.
    {u"张三", u"zhang san", true},
    {u"张三", u"zhang'san", true},
    {u"张三", u" z s ", true},
    {u"张三", u"\u3000zhang\u2019s", true},
    {u"西安", u"xi'an", true},
    {u"张三", u" ", false},  // nothing to look for
    {u"张三", u"'", false},
    // Polyphone surnames, either way, whole, initial or mixed.
    {u"单田芳", u"dtf", true},
    {u"单田芳", u"stf", true},
    {u"单田芳", u"shantianfang", true},
    {u"单田芳", u"dantianf", true},
    {u"单田芳", u"chantf", true},
    {u"单田芳", u"ttf", false},
    {u"曾国藩", u"zgf", true},
    {u"曾国藩", u"cgf", true},
    {u"曾国藩", u"zengguofan", true},
    {u"曾国藩", u"cengguofan", true},
    {u"曾国藩", u"ceguofan", false},
    {u"解缙", u"jj", true},
    {u"解缙", u"xj", true},
    {u"解缙", u"xiejin", true},
    {u"解缙", u"jiejin", true},
    {u"解缙", u"jiexin", false},
    // u-umlaut is typed v, or u.
    {u"吕布", u"lvbu", true},
    {u"吕布", u"lubu", true},
    {u"吕布", u"lb", true},
    // Latin letters and digits match themselves; blanks, apostrophes and
    // middle dots in a name may be passed over.
    {u"ZS Trading", u"zs", true},
    {u"ZS Trading", u"zstrading", true},
    {u"ZS Trading", u"zs trad", true},
    {u"ZS Trading", u"zt", false},
    {u"O'Neil", u"oneil", true},
    {u"O'Neil", u"o'neil", true},
    {u"Room 101", u"101", true},
    {u"李4", u"l4", true},
    {u"李4", u"li4", true},
    {u"Anna张", u"annazhang", true},
    {u"Anna张", u"annaz", true},
    {u"阿依古丽·买买提", u"ayglmmt", true},
    {u"100%", u"%", true},
    {u"a_b", u"a_b", true},
    // Typed characters match themselves too.
    {u"张三", u"张s", true},
    {u"张三", u"张san", true},
    {u"张三", u"三z", false},
    // A match begins at a character's reading, never inside one.
    {u"张三", u"san", true},
    {u"张三", u"an", false},
    {u"张三", u"hang", false},
    {u"张三", u"angsan", false},
    {u"张三", u"s", true},
    {u"张三", u"a", false},
    // Nothing to match in an empty name.
    {u"", u"z", false},
};

TEST(CPinyinPattern, TableOfCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.name) + " / " + plat::Utf16ToUtf8(c.typed));
        EXPECT_EQ(CPinyinPattern(c.typed).Matches(c.name), c.found);
    }
}

// Texts longer than the word the bits live in follow the same rule.
TEST(CPinyinPattern, LongTexts) {
    std::u16string name = u"王", whole, initials;
    for (int i = 0; i < 4; ++i) {
        name += u"曾单解张三";
        whole += u"cengshanxiezhangsan";
        initials += u"zdjzs";
    }
    ASSERT_GT(whole.size(), 64u);
    const struct {
        std::u16string typed;
        bool found;
    } cases[] = {
        {whole, true},
        {u"wang" + whole, true},
        {u"w" + initials + whole.substr(0, 50), false},  // past the end of the name
        {u"wang" + whole.substr(0, 57) + u"zdjzs", true},
        {u"wang" + whole.substr(0, 57) + u"zdjzsa", true},
        {whole.substr(0, whole.size() - 2), true},  // the last syllable begun
        {whole.substr(0, 60) + u"x" + whole.substr(61), false},
        {u"an" + whole.substr(0, 70), false},  // inside 三's reading
        {u"ang" + whole, false},
        {whole + whole.substr(0, 10), false},
        {std::u16string(70, u'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.typed));
        EXPECT_GT(c.typed.size(), 63u);
        EXPECT_EQ(CPinyinPattern(c.typed).Matches(name), c.found);
    }
    // A long Latin name, letter for letter, from any letter on.
    const std::u16string latin =
        u"Internationale Handelsgesellschaft fuer Werkzeuge und Maschinen mbH Niederlassung Sued";
    std::u16string letters;
    for (char16_t ch : latin)
        if (ch != u' ') letters += ch;
    ASSERT_GT(letters.size(), 64u);
    EXPECT_TRUE(CPinyinPattern(letters).Matches(latin));
    EXPECT_TRUE(CPinyinPattern(letters.substr(2)).Matches(latin));
    EXPECT_FALSE(CPinyinPattern(u"x" + letters.substr(1)).Matches(latin));
}

}  // namespace
