/*
 * Builds the recent-recipients node's list. It reads the entries from the Recent.db store and
 * matches each one to a current row of Address.db. Load first tries the row each entry remembers.
 * Entries still unmatched get one scan of each book by folded first address. Those found elsewhere
 * are written back through Relocate, and the rest are filled in from the entry itself and marked
 * gone. The Address.db work runs under AddressDbLock on a single connection, and every statement
 * is finalized before the next one runs.
 */
#include "monitor/AddressBook/RecentNode.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "monitor/Store/AddressDbLock.h"
#include "monitor/Store/Sqlite.h"
#include "platform/Format.h"
#include "platform/Text.h"

// The node's shown name, declared extern in the header so other code can compare against it.
const char16_t kRecentNodeName[] = u"最近联系人";

namespace {

// Columns 0 to 5 of every statement here.
const char16_t kSharedRow[] =
    u"select id,cg_id,name,email,mobile,sortid from contact_share where id=%d;";
// Column 5 is a literal 0 because the private book has no sort id, so ReadRow reads the same six
// columns from either book.
const char16_t kPrivateRow[] =
    u"select id,cg_id,name,email,mobile,0 from contact_self where id=%d;";
const char16_t kSharedAll[] = u"select id,cg_id,name,email,mobile,sortid from contact_share;";
const char16_t kPrivateAll[] = u"select id,cg_id,name,email,mobile,0 from contact_self;";

// Addresses compare without regard to the case of A to Z, as mail does.
std::string FoldedUtf8(std::u16string_view address) {
    std::string out = plat::Utf16ToUtf8(address);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

ContactRecord ReadRow(CSqlite& db, bool shared, const SharedPath& path) {
    ContactRecord c;
    c.id = db.GetIntAt(0);
    c.groupId = db.GetIntAt(1);
    c.shared = shared;
    c.name = db.GetTextAt(2);
    c.email = FirstAddress(db.GetTextAt(3));
    c.mobile = db.GetTextAt(4);
    c.sortId = shared ? db.GetIntAt(5) : 0;
    c.dbPath = path;
    return c;
}

// The row the entry was picked from, when it still holds the entry's address.
bool FindByRow(CSqlite& db, const RecentEntry& e, const SharedPath& path, ContactRecord& out) {
    // A contact id below 0 means the entry remembers no row, so there is nothing to look up.
    if (e.contactId < 0) return false;
    if (db.QueryUnlogged(plat::Format(e.shared ? kSharedRow : kPrivateRow, e.contactId)) != 0)
        return false;
    bool found = false;
    if (db.Step() == 0) {
        ContactRecord c = ReadRow(db, e.shared, path);
        // A row that now holds another address is treated as not found, because a sync may have
        // given this id to someone else.
        if (FoldedUtf8(c.email) == FoldedUtf8(e.address)) {
            out = std::move(c);
            found = true;
        }
    }
    db.Finalize();
    return found;
}

// One pass over a book for every address still wanted: the first row whose
// first address is one of them, by folded address.
void ScanBook(CSqlite& db, bool shared, const SharedPath& path,
              const std::unordered_map<std::string, size_t>& wanted,
              std::vector<ContactRecord>& found, std::vector<bool>& has) {
    if (db.Query(shared ? kSharedAll : kPrivateAll) != 0) return;
    while (db.Step() == 0) {
        std::optional<std::string_view> email = db.GetUtf8At(3);
        // A row without email text cannot match any wanted address.
        if (!email) continue;
        std::string_view first = *email;
        // The first address: the text before a ";" that is not the first character.
        if (size_t semi = first.find(';'); semi != std::string_view::npos && semi > 0)
            first = first.substr(0, semi);
        std::string folded(first);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        auto w = wanted.find(folded);
        // The has flag keeps the first matching row of the book, in the order the statement
        // returns rows.
        if (w == wanted.end() || has[w->second]) continue;
        found[w->second] = ReadRow(db, shared, path);
        has[w->second] = true;
    }
    db.Finalize();
}

}  // namespace

CRecentNode::CRecentNode(std::u16string addressDbPath)
    : m_dbPath(std::move(addressDbPath)), m_store(RecentDbPathBeside(m_dbPath)) {}

std::vector<RecentListed> CRecentNode::Load() const {
    std::vector<RecentListed> listed;
    for (RecentEntry& e : m_store.List()) {
        RecentListed l;
        l.entry = std::move(e);
        listed.push_back(std::move(l));
    }
    // With no entries the address book is never opened.
    if (listed.empty()) return listed;
    const SharedPath path(m_dbPath);
    std::vector<size_t> missing;
    {
        AddressDbLock lock;
        CSqlite db;
        // If the open fails, every entry lands in missing and is listed as gone.
        const bool open = db.Open(m_dbPath) == 0;
        for (size_t i = 0; i < listed.size(); ++i)
            if (!open || !FindByRow(db, listed[i].entry, path, listed[i].record))
                missing.push_back(i);
        if (open && !missing.empty()) {
            // Each book is read once, however many are missing: the entry's
            // own book wins over the other.
            std::unordered_map<std::string, size_t> wanted;
            for (size_t k = 0; k < missing.size(); ++k)
                wanted.emplace(FoldedUtf8(listed[missing[k]].entry.address), k);
            std::vector<ContactRecord> inBook[2];
            std::vector<bool> has[2];
            // inBook and has are indexed by the bool, so slot 0 is the private book and slot 1 the
            // shared book.
            for (bool shared : {false, true}) {
                inBook[shared].resize(missing.size());
                has[shared].assign(missing.size(), false);
                ScanBook(db, shared, path, wanted, inBook[shared], has[shared]);
            }
            std::vector<size_t> still;
            std::vector<RecentEntry> moved;
            for (size_t k = 0; k < missing.size(); ++k) {
                RecentListed& l = listed[missing[k]];
                const bool own = l.entry.shared;
                // For example, an entry picked from the shared book (own = 1) but found only in
                // the private book gets book 0; found in neither, it gets -1 and stays missing.
                const int book = has[own][k] ? int(own) : has[!own][k] ? int(!own) : -1;
                if (book < 0) {
                    still.push_back(missing[k]);
                    continue;
                }
                l.record = std::move(inBook[book][k]);
                // The relocated copy keeps the entry's key, address and group name, and takes the
                // current row's name, book, id and group.
                RecentEntry e = l.entry;
                e.name = l.record.name;
                e.shared = l.record.shared;
                e.contactId = l.record.id;
                e.groupId = l.record.groupId;
                moved.push_back(std::move(e));
            }
            missing = std::move(still);
            db.Close();
            // Relocate writes Recent.db, a separate file, while AddressDbLock is still held.
            m_store.Relocate(moved);
        }
        db.Close();
    }
    for (size_t i : missing) {
        RecentListed& l = listed[i];
        l.gone = true;
        // For example, an entry with key 5 gets id -7.
        l.record.id = GoneId(l.entry.key);
        l.record.groupId = l.entry.groupId;
        l.record.shared = l.entry.shared;
        l.record.name = l.entry.name;
        // A gone entry shows the address it was sent to and the name it had then.
        l.record.email = l.entry.address;
        l.record.dbPath = path;
    }
    return listed;
}
