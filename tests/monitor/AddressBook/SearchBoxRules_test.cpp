#include "monitor/AddressBook/SearchBoxRules.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchBoxRules, FocusEmptiesThePlaceholderAndBlurPutsItBack) {
    CSearchBoxRules rules;
    EXPECT_FALSE(rules.HasUserText());
    EXPECT_EQ(rules.OnFocus(u" 查找联系人... "), std::u16string());
    EXPECT_TRUE(rules.HasUserText());
    EXPECT_TRUE(rules.FocusedSinceGroupChange());
    // Text the user typed stays when the box is left.
    EXPECT_EQ(rules.OnBlur(u"王"), std::nullopt);
    EXPECT_TRUE(rules.HasUserText());
    EXPECT_EQ(rules.OnFocus(u"王"), std::nullopt);
    // Blanks only: the placeholder comes back.
    EXPECT_EQ(rules.OnBlur(u"   "), std::u16string(kSearchPlaceholder));
    EXPECT_FALSE(rules.HasUserText());
}

TEST(SearchBoxRules, AGroupChangeGivesTypedTextBackToThePlaceholder) {
    CSearchBoxRules rules;
    EXPECT_EQ(rules.OnGroupChanged(), std::nullopt) << "nothing typed, nothing to change";
    rules.OnFocus(kSearchPlaceholder);
    rules.OnBlur(u"li");
    EXPECT_EQ(rules.OnGroupChanged(), std::u16string(kSearchPlaceholder));
    EXPECT_FALSE(rules.HasUserText());
    EXPECT_FALSE(rules.FocusedSinceGroupChange());
    // Left without having been focused since the group change: no user text,
    // whatever the box holds.
    EXPECT_EQ(rules.OnBlur(u"li"), std::nullopt);
    EXPECT_FALSE(rules.HasUserText());
    EXPECT_TRUE(rules.FocusedSinceGroupChange());
}

TEST(SearchBoxRules, TrimBlanks) {
    EXPECT_EQ(TrimBlanks(u"  a b \t"), u"a b");
    EXPECT_EQ(TrimBlanks(u" \u3000 "), u"");
}

}  // namespace
