// The columns of the two contact tables of Address.db, contact_share and
// contact_self, in their order: the one list the schema, the sync's inserts,
// the card, the exporter and the benchmarks are held to. contact_self has
// every column but the last (sortid).
//
// The sync's insert texts are fixed, odd blanks and all, so they stay written
// out where they are used; InsertMatchesContactColumns lets a static_assert
// hold such a text to this list. The benchmarks' Python scripts read this
// file (bench/contact_columns.py): keep one column to a line, in the form
// below.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class ContactValue {
    kKey,     // the row key: inserted as NULL, the database numbers the row
    kNumber,  // an integer, inserted with %lu
    kText,    // inserted quoted, '%s'
};

struct ContactColumn {
    std::u16string_view name;
    ContactValue value;
    // The member of a downloaded contact the sync stores here; empty for a
    // column the sync leaves empty (or, for the numbers, fills otherwise).
    std::u16string_view member;
    bool shareOnly = false;  // contact_share only
};

// clang-format off
inline constexpr ContactColumn kContactColumns[] = {
    {u"id", ContactValue::kKey, u""},
    {u"cg_id", ContactValue::kNumber, u""},  // the contact's group
    {u"call_number", ContactValue::kNumber, u""},  // always 0 from the sync
    {u"call_time", ContactValue::kText, u""},
    // personal data
    {u"name", ContactValue::kText, u"name"},
    {u"alias", ContactValue::kText, u""},
    {u"mobile", ContactValue::kText, u"mobile"},
    {u"email", ContactValue::kText, u"email"},
    {u"sex", ContactValue::kText, u""},
    {u"birthday", ContactValue::kText, u""},
    {u"country", ContactValue::kText, u""},
    {u"province", ContactValue::kText, u""},
    {u"city", ContactValue::kText, u""},
    {u"code", ContactValue::kText, u""},
    {u"address", ContactValue::kText, u""},
    {u"tel", ContactValue::kText, u""},
    {u"fax", ContactValue::kText, u""},
    {u"qq", ContactValue::kText, u"qq"},
    {u"msn", ContactValue::kText, u"msn"},
    {u"favorite", ContactValue::kText, u""},
    {u"other", ContactValue::kText, u""},
    {u"website", ContactValue::kText, u"homepage"},
    // company data
    {u"company_name", ContactValue::kText, u"company"},
    {u"company_department", ContactValue::kText, u""},
    {u"company_post", ContactValue::kText, u"job"},
    {u"company_country", ContactValue::kText, u""},
    {u"company_province", ContactValue::kText, u""},
    {u"company_city", ContactValue::kText, u""},
    {u"company_code", ContactValue::kText, u"company_code"},
    {u"company_address", ContactValue::kText, u"company_address"},
    {u"company_tel", ContactValue::kText, u"company_telephone"},
    {u"company_fax", ContactValue::kText, u"company_fax"},
    {u"company_other", ContactValue::kText, u""},
    {u"company_website", ContactValue::kText, u""},
    // family data: a contact's own country, city, address, telephone and
    // postcode are its home's
    {u"family_country", ContactValue::kText, u"country"},
    {u"family_province", ContactValue::kText, u""},
    {u"family_city", ContactValue::kText, u"city"},
    {u"family_code", ContactValue::kText, u"postcode"},
    {u"family_address", ContactValue::kText, u"address"},
    {u"family_tel", ContactValue::kText, u"telephone"},
    {u"family_fax", ContactValue::kText, u""},
    {u"family_other", ContactValue::kText, u""},
    {u"family_member", ContactValue::kText, u""},
    {u"family_anniversary", ContactValue::kText, u""},
    {u"remark", ContactValue::kText, u"remark"},
    // the order the server gives the shared book; 0 when it gives none
    {u"sortid", ContactValue::kNumber, u"sortid", true},
};
// clang-format on

// The text columns (both tables have all of them), in table order.
constexpr size_t kContactTextCount = [] {
    size_t n = 0;
    for (const ContactColumn& c : kContactColumns) n += c.value == ContactValue::kText ? 1 : 0;
    return n;
}();

// The k-th text column (k below kContactTextCount).
constexpr const ContactColumn& ContactTextColumn(size_t k) {
    for (const ContactColumn& c : kContactColumns)
        if (c.value == ContactValue::kText && k-- == 0) return c;
    return kContactColumns[0];
}

// The place of a text column among the text columns; kContactTextCount for
// a name that is none.
constexpr size_t ContactTextIndex(std::u16string_view name) {
    for (size_t k = 0; k < kContactTextCount; ++k)
        if (ContactTextColumn(k).name == name) return k;
    return kContactTextCount;
}

constexpr bool IsContactTextColumn(std::u16string_view name) {
    return ContactTextIndex(name) < kContactTextCount;
}

// "id,cg_id,...": a table's columns as an INSERT names them.
inline std::u16string ContactColumnList(bool shared) {
    std::u16string list;
    for (const ContactColumn& c : kContactColumns) {
        if (c.shareOnly && !shared) continue;
        if (!list.empty()) list += u',';
        list += c.name;
    }
    return list;
}

namespace contact_columns_detail {

constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Steps past blanks, then past `word`; false when the text goes on otherwise.
constexpr bool Take(std::u16string_view text, size_t& at, std::u16string_view word) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
}

constexpr std::u16string_view ValueOf(ContactValue value) {
    return value == ContactValue::kKey      ? u"NULL"
           : value == ContactValue::kNumber ? u"%lu"
                                            : u"'%s'";
}

}  // namespace contact_columns_detail

// True when `insert` is "INSERT INTO <table>(<columns>) VALUES(<values>);"
// naming exactly the table's columns in order, with a value of each one's
// kind. Blanks may stand between any two parts.
constexpr bool InsertMatchesContactColumns(std::u16string_view insert, bool shared) {
    using namespace contact_columns_detail;
    size_t at = 0;
    if (!Take(insert, at, u"INSERT INTO") ||
        !Take(insert, at, shared ? u"contact_share(" : u"contact_self("))
        return false;
    bool first = true;
    for (const ContactColumn& c : kContactColumns) {
        if (c.shareOnly && !shared) continue;
        if ((!first && !Take(insert, at, u",")) || !Take(insert, at, c.name)) return false;
        first = false;
    }
    if (!Take(insert, at, u")") || !Take(insert, at, u"VALUES(")) return false;
    first = true;
    for (const ContactColumn& c : kContactColumns) {
        if (c.shareOnly && !shared) continue;
        if ((!first && !Take(insert, at, u",")) || !Take(insert, at, ValueOf(c.value)))
            return false;
        first = false;
    }
    return Take(insert, at, u");") && at == insert.size();
}
