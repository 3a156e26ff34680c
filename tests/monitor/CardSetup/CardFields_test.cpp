/*
 * Table-driven checks of two card field helpers: CardAddressLines turns a stored
 * semicolon-separated email string into address list lines, marking the first as default, and
 * ParseCardBirthday reads a birthday in compact eight-digit or dashed form and checks its ranges.
 */
#include "monitor/CardSetup/CardFields.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::u16string>;

TEST(CardFields, AddressLinesWithTheDefaultMark) {
    // Each row pairs a stored email string with the exact lines expected: blanks alone give no
    // lines, outer spaces are trimmed, and an address that already ends in the mark is not marked
    // a second time.
    struct Case {
        const char16_t* email;
        Lines lines;
    } cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"a@x.cn", {u"a@x.cn(默认)"}},
        {u" a@x.cn;b@y.cn ", {u"a@x.cn(默认)", u"b@y.cn"}},
        {u"a@x.cn;b@y.cn;", {u"a@x.cn(默认)", u"b@y.cn"}},  // a trailing ";" adds no line
        {u"a@x.cn;b@y.cn; ", {u"a@x.cn(默认)", u"b@y.cn"}},
        {u";a@x.cn;b@y.cn", {u";a@x.cn;b@y.cn(默认)"}},     // ";" first: one line, whole
        {u"a@x.cn;;b@y.cn", {u"a@x.cn(默认)", u"b@y.cn"}},  // two in a row hold nothing
        {u"a@x.cn(默认);b@y.cn", {u"a@x.cn(默认)", u"b@y.cn"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Tags each failure with its row index, so the failing case can be found in the table.
        SCOPED_TRACE(i);
        EXPECT_EQ(CardAddressLines(cases[i].email), cases[i].lines);
    }
}

TEST(CardFields, BirthdaysInBothFormsAndTheirRanges) {
    // Rows show that dashed parts may have one digit, that years 1899 and 3001, month 13 and days
    // 0 and 32 are rejected, that 31 February passes because the month's length is not checked,
    // and that slashes are not a separator.
    struct Case {
        const char16_t* text;
        bool valid;
        int y, m, d;
    } cases[] = {
        {u"19850412", true, 1985, 4, 12},
        {u"1985-4-12", true, 1985, 4, 12},
        {u" 1985-04-12 ", true, 1985, 4, 12},
        {u"19850231", true, 1985, 2, 31},  // beyond its month: the range check passes
        {u"1985-02-31", true, 1985, 2, 31},
        {u"1990-1-2", true, 1990, 1, 2},  // eight characters, but not the compact form
        {u"18991231", false, 0, 0, 0},
        {u"3001-01-01", false, 0, 0, 0},
        {u"1985-13-01", false, 0, 0, 0},
        {u"1985-12-32", false, 0, 0, 0},
        {u"1985-12-00", false, 0, 0, 0},
        {u"", false, 0, 0, 0},
        {u"生日", false, 0, 0, 0},
        {u"1985/04/12", false, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        std::optional<CardDate> d = ParseCardBirthday(c.text);
        // ASSERT_EQ inside the loop ends the whole test on a mismatch, so later rows go unchecked
        // once one row's validity is wrong.
        ASSERT_EQ(d.has_value(), c.valid);
        // Rows expected to be invalid stop here, so their zero fields are never compared.
        if (!d) continue;
        EXPECT_EQ(d->year, c.y);
        EXPECT_EQ(d->month, c.m);
        EXPECT_EQ(d->day, c.d);
    }
}

}  // namespace
