/*
 * Reads one contact for the card. kColumns pairs each shown text column with its ContactCard
 * member, and a compile-time check ties that list to the contact tables' text columns. Load clears
 * the card, takes the database lock, selects the row by id from the shared or the private table,
 * and copies cg_id and every listed column through the member pointers.
 */
#include "monitor/CardSetup/CardToDB.h"

#include <iterator>
#include <string_view>

#include "monitor/Store/AddressDbLock.h"
#include "monitor/Store/ContactColumns.h"
#include "monitor/Files/Log.h"
#include "monitor/Store/Sqlite.h"
#include "platform/Format.h"

namespace {

// A column name with a pointer to the member it fills, so Load fills every text field in one loop.
struct Column {
    const char16_t* name;
    std::u16string ContactCard::*field;
};

// The card's text fields by their columns: every text column but call_time,
// in the table's order.
constexpr Column kColumns[] = {
    {u"name", &ContactCard::name},
    {u"alias", &ContactCard::alias},
    {u"mobile", &ContactCard::mobile},
    {u"email", &ContactCard::email},
    {u"sex", &ContactCard::sex},
    {u"birthday", &ContactCard::birthday},
    {u"country", &ContactCard::country},
    {u"province", &ContactCard::province},
    {u"city", &ContactCard::city},
    {u"code", &ContactCard::code},
    {u"address", &ContactCard::address},
    {u"tel", &ContactCard::tel},
    {u"fax", &ContactCard::fax},
    {u"qq", &ContactCard::qq},
    {u"msn", &ContactCard::msn},
    {u"favorite", &ContactCard::favorite},
    {u"other", &ContactCard::other},
    {u"website", &ContactCard::website},
    {u"company_name", &ContactCard::company_name},
    {u"company_department", &ContactCard::company_department},
    {u"company_post", &ContactCard::company_post},
    {u"company_country", &ContactCard::company_country},
    {u"company_province", &ContactCard::company_province},
    {u"company_city", &ContactCard::company_city},
    {u"company_code", &ContactCard::company_code},
    {u"company_address", &ContactCard::company_address},
    {u"company_tel", &ContactCard::company_tel},
    {u"company_fax", &ContactCard::company_fax},
    {u"company_other", &ContactCard::company_other},
    {u"company_website", &ContactCard::company_website},
    {u"family_country", &ContactCard::family_country},
    {u"family_province", &ContactCard::family_province},
    {u"family_city", &ContactCard::family_city},
    {u"family_code", &ContactCard::family_code},
    {u"family_address", &ContactCard::family_address},
    {u"family_tel", &ContactCard::family_tel},
    {u"family_fax", &ContactCard::family_fax},
    {u"family_other", &ContactCard::family_other},
    {u"family_member", &ContactCard::family_member},
    {u"family_anniversary", &ContactCard::family_anniversary},
    {u"remark", &ContactCard::remark},
};

// Walks the tables' text columns in order, skipping call_time, and requires kColumns to match them
// name for name and in the same order. Adding or reordering a column on one side only stops the
// build.
static_assert([] {
    size_t k = 0;
    for (size_t t = 0; t < kContactTextCount; ++t) {
        const std::u16string_view column = ContactTextColumn(t).name;
        if (column == u"call_time") continue;
        // The bound check comes before the index, so a table with more columns than kColumns fails
        // the check instead of reading past the array.
        if (k == std::size(kColumns) || column != kColumns[k].name) return false;
        ++k;
    }
    // Also fails when kColumns has entries beyond the table's columns.
    return k == std::size(kColumns);
}(), "the card shows every text column of the contact tables but call_time");

}  // namespace

int CardToDB::Load(int id, bool shared, ContactCard& card) const {
    // Cleared first, so each failure return leaves an empty card.
    card = ContactCard();
    const std::u16string query = plat::Format(shared ? u"select * from contact_share where id=%d;"
                                                     : u"select * from contact_self where id=%d;",
                                              id);
    // The lock object lives until Load returns, covering the open, the query and every read.
    AddressDbLock lock;
    CSqlite db;
    int rc = db.Open(m_dbPath);
    if (rc != 0) {
        // The error text may be null; it is logged only when there is some.
        if (const char16_t* text = db.ErrorText()) WRITE_LOGF(u"%s\r\n", text);
        db.Close();
        return rc;
    }
    rc = db.Query(query);
    if (rc != 0) {
        if (const char16_t* text = db.ErrorText()) WRITE_LOGF(u"%s\r\n", text);
        db.Close();
        return rc;
    }
    // Stays 1 unless a row is stepped to. Step() returning 0 means a row was found, and only that
    // first row is copied.
    int result = 1;
    if (db.Step() == 0) {
        card.cg_id = db.GetInt(u"cg_id");
        for (const Column& c : kColumns) card.*c.field = db.GetText(c.name);
        result = 0;
    }
    db.Finalize();
    db.Close();
    return result;
}
