/*
 * Tests that one column table drives two things: the check that an insert statement matches its
 * table, and the column lists and text indexes. Insert builds a reference statement from
 * kContactColumns. Each case either passes that statement as it is or changes one part of it with
 * Replaced, and any such change must turn InsertMatchesContactColumns false.
 */
#include "monitor/Store/ContactColumns.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

// An insert of every column of a table, with `blank` between its parts.
std::u16string Insert(bool shared, const std::u16string& blank) {
    // Both lists grow in step, so the nth value always lines up with the nth column, and the blank
    // goes after each comma.
    std::u16string columns, values;
    for (const ContactColumn& c : kContactColumns) {
        // Columns marked shareOnly appear only in the contact_share insert.
        if (c.shareOnly && !shared) continue;
        if (!columns.empty()) {
            columns += u"," + blank;
            values += u"," + blank;
        }
        columns += c.name;
        // The key column takes NULL, number columns take %lu, and every other kind takes a quoted
        // '%s' placeholder.
        values += c.value == ContactValue::kKey      ? u"NULL"
                  : c.value == ContactValue::kNumber ? u"%lu"
                                                     : u"'%s'";
    }
    // The table name follows shared, so the same columns under the other table's name must fail.
    return u"INSERT INTO " + std::u16string(shared ? u"contact_share(" : u"contact_self(") +
           columns + u") " + blank + u"VALUES(" + values + u");";
}

std::u16string Replaced(std::u16string text, std::u16string_view from, std::u16string_view to) {
    // Only the first occurrence is replaced, and the text must contain from, since replace throws
    // out_of_range when find returns npos.
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(ContactColumns, AnInsertMustNameEveryColumnInOrderWithItsKindOfValue) {
    // Neither reference has blanks, so edit patterns such as "code,address" match them as one run.
    const std::u16string share = Insert(true, u""), self = Insert(false, u"");
    struct Case {
        const char* name;
        std::u16string text;
        bool shared;
        bool matches;
    } cases[] = {
        {"shared", share, true, true},
        {"private", self, false, true},
        {"tab runs between the parts", Insert(true, u"\t\t\t  "), true, true},
        {"private text for the shared table", Replaced(self, u"contact_self", u"contact_share"),
         true, false},
        {"shared text for the private table", Replaced(share, u"contact_share", u"contact_self"),
         false, false},
        {"a column left out", Replaced(share, u",alias", u""), true, false},
        {"two columns swapped", Replaced(share, u"code,address", u"address,code"), true, false},
        {"a column renamed", Replaced(share, u"family_tel", u"family_phone"), true, false},
        {"a number quoted", Replaced(share, u"NULL,%lu", u"NULL,'%s'"), true, false},
        {"the key given", Replaced(share, u"NULL", u"%lu"), true, false},
        {"a value short", Replaced(share, u",%lu);", u");"), true, false},
        {"text after the statement", share + u" ", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a mismatch the statement is printed as UTF-8 so the failing text shows.
        EXPECT_EQ(InsertMatchesContactColumns(c.text, c.shared), c.matches)
            << plat::Utf16ToUtf8(c.text);
    }
}

TEST(ContactColumns, ListsAndIndexesFollowTheTable) {
    const std::u16string share = ContactColumnList(true);
    // rfind at position 0 only tests for a prefix: the shared list must begin with these five
    // columns in order.
    EXPECT_EQ(share.rfind(u"id,cg_id,call_number,call_time,name,", 0), 0u);
    // The shared list must equal the private one with sortid added at the end.
    EXPECT_EQ(share, ContactColumnList(false) + u",sortid");
    EXPECT_EQ(ContactTextColumn(ContactTextIndex(u"company_post")).name, u"company_post");
    // Text indexes count only text columns: call_time is the first of them, and a non-text name
    // such as sortid gives kContactTextCount, one past the last.
    EXPECT_EQ(ContactTextIndex(u"call_time"), 0u);
    EXPECT_EQ(ContactTextIndex(u"sortid"), kContactTextCount);  // a number
    EXPECT_FALSE(IsContactTextColumn(u"cg_id"));
    EXPECT_TRUE(IsContactTextColumn(u"remark"));
}

}  // namespace
