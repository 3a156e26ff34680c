/*
 * Stores each account's recent recipients in a single SQLite table in Recent.db. Remember,
 * Relocate, Remove and Clear each build their SQL as text, with literals escaped by Quoted, and
 * pass it to Write. Write opens the file, creates the table if needed, runs the statements in one
 * transaction and closes the file. List and HasEntries only read, and they return nothing when the
 * file is missing. The order of entries is kept by the seq column rather than by time.
 */
#include "monitor/AddressBook/RecentRecipients.h"

#include <sqlite3.h>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Files/Log.h"
#include "monitor/Store/Sqlite.h"
#include "platform/File.h"
#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "platform/Path.h"

namespace {

const char16_t kFileName[] = u"Recent.db";

// The address is the entry's identity; "seq" orders the entries, the largest
// the most recent (a clock could go back, a sequence does not).
const char16_t kCreate[] =
    u"CREATE TABLE IF NOT EXISTS recent_recipients (id INTEGER PRIMARY KEY, address TEXT NOT NULL "
    u"UNIQUE COLLATE NOCASE, name TEXT DEFAULT '', shared INTEGER DEFAULT 0, contact_id INTEGER "
    u"DEFAULT -1, group_id INTEGER DEFAULT 0, group_name TEXT DEFAULT '', seq INTEGER DEFAULT 0);";
const char16_t kSelect[] =
    u"select id,address,name,shared,contact_id,group_id,group_name from recent_recipients "
    u"order by seq desc limit %d;";
const char16_t kUpsert[] =
    u"INSERT INTO recent_recipients (address,name,shared,contact_id,group_id,group_name,seq) "
    u"VALUES('%s','%s',%d,%d,%d,'%s',(SELECT IFNULL(MAX(seq),0)+1 FROM recent_recipients)) "
    u"ON CONFLICT(address) DO UPDATE SET address=excluded.address,name=excluded.name,"
    u"shared=excluded.shared,contact_id=excluded.contact_id,group_id=excluded.group_id,"
    u"group_name=CASE WHEN excluded.group_name<>'' THEN excluded.group_name ELSE group_name END,"
    u"seq=excluded.seq;";
const char16_t kTrim[] =
    u"DELETE FROM recent_recipients WHERE id NOT IN (SELECT id FROM recent_recipients ORDER BY "
    u"seq DESC LIMIT %d);";
const char16_t kRelocate[] =
    u"UPDATE recent_recipients SET name='%s',shared=%d,contact_id=%d,group_id=%d WHERE id=%lld;";

// A text inside a quoted SQL literal.
std::u16string Quoted(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Each quote is doubled so the text stays inside its literal: O'Neil becomes O''Neil.
        if (c == u'\'') out += u'\'';
        out += c;
    }
    return out;
}

bool IsDamaged(const CSqlite& db) {
    if (!db.IsOpen()) return false;
    // The mask turns an extended SQLite result code into its primary code before the comparison.
    const int code = sqlite3_errcode(db.Connection()) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

}  // namespace

std::u16string RecentDbPathOf(std::u16string_view account) {
    // Beside the account's book, through the account folder's rules.
    const std::u16string book = AccountDbPath(account);
    return book.empty() ? book : RecentDbPathBeside(book);
}

std::u16string RecentDbPathBeside(std::u16string_view addressDbPath) {
    return plat::JoinPath(plat::FolderOf(addressDbPath), kFileName);
}

std::vector<RecentEntry> CRecentRecipients::List() const {
    std::vector<RecentEntry> entries;
    // Checked before Open so that a listing never creates the file.
    if (!plat::FileExists(m_path)) return entries;
    CSqlite db;
    if (db.Open(m_path) != 0) return entries;
    if (db.Query(plat::Format(kSelect, kLimit)) == 0) {
        while (db.Step() == 0) {
            RecentEntry e;
            e.key = db.GetIntAt(0);
            e.address = db.GetTextAt(1);
            e.name = db.GetTextAt(2);
            e.shared = db.GetIntAt(3) != 0;
            e.contactId = db.GetIntAt(4);
            e.groupId = db.GetIntAt(5);
            e.groupName = db.GetTextAt(6);
            entries.push_back(std::move(e));
        }
        db.Finalize();
    }
    db.Close();
    return entries;
}

bool CRecentRecipients::HasEntries() const {
    if (!plat::FileExists(m_path)) return false;
    CSqlite db;
    bool any = false;
    if (db.Open(m_path) == 0 &&
        db.QueryUnlogged(u"select 1 from recent_recipients limit 1;") == 0) {
        any = db.Step() == 0;
        db.Finalize();
    }
    db.Close();
    return any;
}

bool CRecentRecipients::Write(const std::vector<std::u16string>& statements) const {
    // Taken before Open, so that only a file that was missing gets the owner-only setting.
    const bool made = !plat::FileExists(m_path);
    // When the account folder itself is missing, the call fails rather than creating the file.
    if (made && !plat::DirectoryExists(plat::FolderOf(m_path))) return false;
    CSqlite db;
    if (db.Open(m_path) != 0) return false;
    // The file is the account's like its book: closed to others before it
    // holds anybody.
    if (made) plat::SetOwnerOnly(m_path);
    // "确定" waits for this write: no sync to the disk (a list of fifty
    // addresses is not worth three of them per mail). A file a power cut
    // damaged is made afresh rather than refusing every later mail.
    db.Exec(u"PRAGMA synchronous = OFF;");
    // Only a corrupt or non-database file is deleted and recreated; any other failure goes on to
    // the transaction.
    if (db.Exec(kCreate) != 0 && IsDamaged(db)) {
        db.Close();
        WRITE_LOGF(u"recent recipients damaged, made afresh: %s\r\n", m_path);
        plat::DeleteFile(m_path);
        if (db.Open(m_path) != 0) return false;
        plat::SetOwnerOnly(m_path);
        db.Exec(u"PRAGMA synchronous = OFF;");
        db.Exec(kCreate);
    }
    bool ok = db.Exec(u"BEGIN;") == 0;
    // The loop stops at the first failing statement, and the ROLLBACK below undoes the ones
    // already run, so a failed write changes no entries.
    for (size_t i = 0; ok && i < statements.size(); ++i) ok = db.Exec(statements[i]) == 0;
    ok = ok && db.Exec(u"COMMIT;") == 0;
    if (!ok && db.IsOpen()) db.Exec(u"ROLLBACK;");
    db.Close();
    if (!ok) WRITE_LOGF(u"recent recipients not written: %s\r\n", m_path);
    return ok;
}

bool CRecentRecipients::Remember(const std::vector<RecentEntry>& sent) const {
    std::vector<std::u16string> statements;
    // The first named is the newest: written last.
    for (auto e = sent.rbegin(); e != sent.rend(); ++e)
        if (!e->address.empty())
            statements.push_back(plat::Format(kUpsert, Quoted(e->address), Quoted(e->name),
                                              e->shared ? 1 : 0, e->contactId, e->groupId,
                                              Quoted(e->groupName)));
    // With nothing to write the file is left alone, and the call still succeeds.
    if (statements.empty()) return true;
    statements.push_back(plat::Format(kTrim, kLimit));
    return Write(statements);
}

bool CRecentRecipients::Relocate(const std::vector<RecentEntry>& found) const {
    if (found.empty()) return true;
    std::vector<std::u16string> statements;
    for (const RecentEntry& e : found)
        statements.push_back(plat::Format(kRelocate, Quoted(e.name), e.shared ? 1 : 0, e.contactId,
                                          e.groupId, (long long)e.key));
    // Relocate and Remove never create the file: a missing file makes them return false.
    return plat::FileExists(m_path) && Write(statements);
}

bool CRecentRecipients::Remove(int64_t key) const {
    return plat::FileExists(m_path) &&
           Write({plat::Format(u"DELETE FROM recent_recipients WHERE id=%lld;", (long long)key)});
}

bool CRecentRecipients::Clear() const {
    // A missing file already holds no entries, so Clear returns true without creating it.
    return !plat::FileExists(m_path) || Write({u"DELETE FROM recent_recipients;"});
}
