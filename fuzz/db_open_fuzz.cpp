// libFuzzer target for the two databases opened from hostile files: login.db
// as the login window loads it, and Address.db as the address book window
// reads it (both group trees, every group's list, a search). A file that
// SQLite cannot read through (damaged pages, a wrong schema) must be refused,
// never read as a shorter or empty list. The first byte chooses the file; the
// seeds are the templates with a few rows.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "fuzz/support/FuzzFolder.h"
#include "monitor/Account/SavedLogins.h"
#include "monitor/AddressBook/ContactDirectory.h"

namespace {

using qnfuzz::Check;

// The rows of `sql` as SQLite reads them straight, or -1 when it cannot read
// them all.
int CountRows(const std::u16string& path, const char* sql) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(plat::NativePath(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            int rc, n = 0;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) ++n;
            if (rc == SQLITE_DONE) rows = n;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

void Logins(const std::u16string& path) {
    const int rows = CountRows(path, "SELECT * FROM loginuser order by lastlogintime desc");
    CSavedLogins logins;
    const bool loaded = logins.Load();
    if (rows < 0)
        Check(!loaded);
    else if (loaded)
        Check(logins.Items().size() == size_t(rows));
    for (size_t i = 0; i < logins.Items().size(); ++i) {
        const SavedLogin* login = logins.At(int(i));
        Check(login != nullptr);
        Check(logins.FindPrefix(login->account) >= 0);
    }
}

void Book(const std::u16string& path) {
    CContactDirectory directory(path);
    directory.LoadGroupTrees();
    const GroupTrees& trees = directory.Trees();
    for (size_t node = 0; node < trees.nodes.size(); ++node) {
        const GroupNode& n = trees.nodes[node];
        Check(n.parent >= -1 && n.parent < int(trees.nodes.size()));
        for (int child : n.children) Check(child >= 0 && child < int(trees.nodes.size()));
        directory.SelectNode(int(node));
        std::vector<ContactRecord> members;
        directory.LoadGroupMembers(int(node), members);
    }
    directory.FilterByLetter(u"Z");
    directory.OnEnChangeEditSearch(u"a", true, 0);
    directory.OnEnChangeEditSearch(u"zs", true, 3);
    directory.WaitForSnapshot();
    directory.OnEnChangeEditSearch(u"z", true, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::u16string folder = qnfuzz::ProgramFolderWith({});
    const bool login = data[0] & 1;
    const std::u16string path = plat::JoinPath(folder, login ? u"login.db" : u"Address.db");
    Check(plat::WriteFile(path, qnfuzz::Bytes(data + 1, size - 1)));
    if (login)
        Logins(path);
    else
        Book(path);
    plat::DeleteFile(path);
    plat::DeleteFile(path + u"-journal");
    return 0;
}
