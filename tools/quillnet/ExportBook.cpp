/*
 * Reads one account's contact database into ExportContact records, one book at a time.
 * ReadExportBook loads the group trees once through a CContactDirectory, then calls ReadBook for
 * the private book and then for the shared one. ReadBook first reads the whole contact table into
 * a map keyed by contact id (ReadRows). It then walks the directory's own member order under each
 * top-level group of that book, moving each matched row out of the map, and finally appends the
 * rows that no group reached. Place fills each contact's group name from the trees and, for the
 * shared book only, its department and company.
 */
#include "tools/quillnet/ExportBook.h"

#include <algorithm>
#include <map>

#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/Store/AddressDbLock.h"
#include "monitor/Store/ContactColumns.h"
#include "monitor/Store/Sqlite.h"
#include "platform/Text.h"

namespace {

// Where each column goes; the sync fills no other.
struct Column {
    const char16_t* name;
    // A pointer to member, so that one loop can copy any listed column into its own field.
    std::u16string ExportContact::*field;
};
constexpr Column kColumns[] = {
    {u"name", &ExportContact::name},
    {u"email", &ExportContact::email},
    {u"mobile", &ExportContact::mobile},
    {u"qq", &ExportContact::qq},
    {u"msn", &ExportContact::msn},
    {u"website", &ExportContact::website},
    {u"company_name", &ExportContact::company},
    {u"company_department", &ExportContact::department},
    {u"company_post", &ExportContact::title},
    {u"company_address", &ExportContact::workAddress},
    {u"company_code", &ExportContact::workPostcode},
    {u"company_tel", &ExportContact::workPhone},
    {u"company_fax", &ExportContact::workFax},
    {u"family_address", &ExportContact::homeAddress},
    {u"family_city", &ExportContact::homeCity},
    {u"family_code", &ExportContact::homePostcode},
    {u"family_country", &ExportContact::homeCountry},
    {u"family_tel", &ExportContact::homePhone},
    {u"remark", &ExportContact::remark},
};

// Checked at compile time: every column listed here must be a text column, because ReadRows reads
// each of them with GetTextAt.
static_assert([] {
    for (const Column& c : kColumns)
        if (!IsContactTextColumn(c.name)) return false;
    return true;
}(), "the exporter reads text columns of the contact tables");

struct Row {
    int groupId = 0;
    ExportContact contact;
};

// Every row of a contact table by id.
bool ReadRows(const std::u16string& dbPath, bool shared, std::map<int, Row>& rows) {
    AddressDbLock lock;
    CSqlite db;
    // ok is false when either the open or the query fails; then no rows are added, and only Close
    // runs.
    bool ok = db.Open(dbPath) == 0 && db.Query(shared ? u"select * from contact_share;"
                                                      : u"select * from contact_self;") == 0;
    if (ok) {
        int indexes[sizeof kColumns / sizeof kColumns[0]];
        for (size_t k = 0; k < sizeof kColumns / sizeof kColumns[0]; ++k)
            indexes[k] = db.ColumnIndexOf(kColumns[k].name);
        const int id = db.ColumnIndexOf(u"id"), group = db.ColumnIndexOf(u"cg_id");
        while (db.Step() == 0) {
            // A repeated id reuses the same map entry, so the later row overwrites the earlier
            // one.
            Row& row = rows[db.GetIntAt(id)];
            row.groupId = db.GetIntAt(group);
            row.contact.shared = shared;
            for (size_t k = 0; k < sizeof kColumns / sizeof kColumns[0]; ++k)
                if (indexes[k] >= 0) row.contact.*kColumns[k].field = db.GetTextAt(indexes[k]);
        }
        db.Finalize();
    }
    db.Close();
    return ok;
}

const std::u16string& Lookup(const std::unordered_map<int, std::u16string>& map, int id) {
    // A static empty string, so the returned reference still points at something valid when the id
    // is missing.
    static const std::u16string none;
    const auto it = map.find(id);
    return it == map.end() ? none : it->second;
}

void Place(const GroupTrees& trees, int groupId, ExportContact& c) {
    c.group = Lookup(c.shared ? trees.sharedNames : trees.privateNames, groupId);
    if (!c.shared) return;
    // Example: a shared contact in group G whose company is C, with both of its own columns empty,
    // gets department G and company C; columns that are already filled are kept.
    const std::u16string& company = Lookup(trees.companies, groupId);
    // A group below a company is a department; the company's own group is not.
    if (c.department.empty() && !company.empty()) c.department = c.group;
    if (c.company.empty()) c.company = company;
}

bool ReadBook(const std::u16string& dbPath, const CContactDirectory& dir, bool shared,
              std::vector<ExportContact>& out) {
    std::map<int, Row> rows;
    if (!ReadRows(dbPath, shared, rows)) return false;
    const GroupTrees& trees = dir.Trees();
    std::vector<ContactRecord> ordered;
    for (int top : trees.topLevel)
        if (trees.nodes[size_t(top)].record.shared == shared) dir.LoadGroupMembers(top, ordered);
    for (const ContactRecord& r : ordered) {
        const auto it = rows.find(r.id);
        if (it == rows.end()) continue;  // written since the first read
        Place(trees, it->second.groupId, it->second.contact);
        out.push_back(std::move(it->second.contact));
        // Each row is erased once it is used, so the rows left after this loop are exactly those
        // the tree did not reach.
        rows.erase(it);
    }
    // std::map walks the leftover rows by ascending id, so their order is stable from run to run.
    for (auto& [id, row] : rows) {
        Place(trees, row.groupId, row.contact);
        out.push_back(std::move(row.contact));
    }
    return true;
}

}  // namespace

std::vector<std::u16string> EmailAddresses(std::u16string_view email) {
    std::vector<std::u16string> out;
    while (!email.empty()) {
        // Example: "a; ;b" yields "a" and "b". The blank middle piece trims to empty and is
        // skipped, and the last piece, with no ";" after it, takes the rest of the text.
        const size_t end = std::min(email.find(u';'), email.size());
        const std::u16string_view one = plat::Trim(email.substr(0, end));
        if (!one.empty()) out.emplace_back(one);
        // end + 1 is capped at the size, so the final piece empties the view and ends the loop.
        email.remove_prefix(std::min(end + 1, email.size()));
    }
    return out;
}

bool ReadExportBook(const std::u16string& dbPath, ExportBooks books,
                    std::vector<ExportContact>& out) {
    CContactDirectory dir(dbPath);
    dir.LoadGroupTrees();
    // out is appended to, never cleared; a failing shared read returns false with the private
    // contacts already added.
    if (books.privateBook && !ReadBook(dbPath, dir, false, out)) return false;
    if (books.sharedBook && !ReadBook(dbPath, dir, true, out)) return false;
    return true;
}
