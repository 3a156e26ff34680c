#include "monitor/Account/SavedLogins.h"

#include <sqlite3.h>

#include <algorithm>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Account/SavedPassword.h"
#include "monitor/Files/Log.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Store/SqliteStatement.h"
#include "platform/DataProtection.h"
#include "platform/File.h"
#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

// Where passwords are sealed for their user, login.db is the machine's list of
// logins, shared by its users with the rights the installer gave them; where
// they are only masked, the file is its owner's alone.
void KeepLoginDbPrivate(const std::u16string& path) {
    if (!plat::UserDataProtectionAvailable()) plat::SetOwnerOnly(path);
}

// The shipped login.db, as the build makes it from its schema.
const char16_t kLoginSchema[] =
#include "LoginSchema.inc"
    ;

// The schema's statements, one per ";" that ends a line.
std::vector<std::u16string> SchemaStatements() {
    std::vector<std::u16string> statements;
    std::u16string_view rest(kLoginSchema);
    while (!rest.empty()) {
        size_t end = rest.find(u";\n");
        size_t take = end == std::u16string_view::npos ? rest.size() : end + 1;
        std::u16string_view piece = plat::Trim(rest.substr(0, take));
        if (!piece.empty()) statements.emplace_back(piece);
        rest.remove_prefix(std::min(rest.size(), take + 1));
    }
    return statements;
}

// A login.db that is missing or empty holds no login but would take none
// either: it is made again from the schema, under another name first so that
// no reader ever opens half of it.
bool MakeLoginDbIfMissing(const std::u16string& path) {
    if (plat::FileSize(path) > 0) return true;
    const std::u16string fresh = path + u".new";
    plat::DeleteFile(fresh);
    bool made = true;
    {
        CSqlite db;
        if (db.Open(fresh) != 0) return false;
        KeepLoginDbPrivate(fresh);
        for (const std::u16string& statement : SchemaStatements())
            if (db.Exec(statement) != 0) made = false;
    }
    if (made && plat::FileSize(path) == 0) plat::DeleteFile(path);
    made = made && plat::MoveFile(fresh, path);
    if (!made) plat::DeleteFile(fresh);
    WRITE_LOGF(u"login.db made from the template: %d\r\n", made ? 1 : 0);
    return plat::FileSize(path) > 0;
}

}  // namespace

std::u16string LoginDbPath() { return plat::JoinPath(plat::ProgramFolder(), u"login.db"); }

int SaveLogin(std::u16string_view account, std::u16string_view password, bool remember,
              bool autoLogin, int32_t now) {
    // A masked row of an older version is sealed here, at its next save.
    const std::u16string stored = StorePassword(account, password);
    const std::u16string path = LoginDbPath();
    MakeLoginDbIfMissing(path);
    KeepLoginDbPrivate(path);
    CSqlite db;
    int rc = db.Open(path);
    if (rc != 0) {
        WRITE_LOGF(u"sqlite.Open fail ret:%d\r\n", rc);
        return rc;
    }
    // The values are bound, never written into the statements: an account
    // or a password may hold any character.
    bool found = false;
    {
        CSqliteStatement lookup(db, u"SELECT id FROM loginuser WHERE account=?");
        if (lookup.Status() != 0) return lookup.Status();
        lookup.BindText(1, account);
        // A lookup that failed says nothing about the row: a guess would add a
        // second row for the account.
        rc = lookup.Run();
        if (rc != 0) {
            WRITE_LOGF(u"SaveLogin lookup fail ret:%d, login.db left as it was\r\n", rc);
            return rc;
        }
        found = lookup.IntResult(-1) != -1;
    }
    {
        // The account is the last value of the update and the first of the insert.
        CSqliteStatement save(
            db, found ? u"UPDATE loginuser SET password=?,rememberpwd=?,autologin=?,lastlogintime=? "
                        u"where account=?;"
                      : u"INSERT INTO loginuser (id,account,password,rememberpwd,autologin,"
                        u"lastlogintime) VALUES(NULL,?,?,?,?,?)");
        rc = save.Status();
        if (rc == 0) {
            const int first = found ? 1 : 2;
            save.BindText(first, stored);
            save.BindInt(first + 1, remember ? 1 : 0);
            save.BindInt(first + 2, autoLogin ? 1 : 0);
            save.BindInt(first + 3, now);
            save.BindText(found ? 5 : 1, account);
            rc = save.Run();
        }
    }
    db.Close();
    // SQLite undoes a statement that failed: the rows saved before stay.
    if (rc != 0) WRITE_LOGF(u"SaveLogin fail ret:%d, login.db left as it was\r\n", rc);
    return rc;
}

bool CSavedLogins::Load() {
    m_items.clear();
    const std::u16string path = LoginDbPath();
    // Opening would make an empty file of a missing one.
    if (!plat::FileExists(path)) return true;
    KeepLoginDbPrivate(path);
    CSqlite db;
    if (db.Open(path) != 0) return false;
    if (db.Query(u"SELECT * FROM loginuser order by lastlogintime desc") != 0) {
        WRITE_LOGF(u"%s\r\n", db.ErrorText() ? db.ErrorText() : u"");
        return false;
    }
    int step;
    while ((step = db.Step()) == 0) {
        SavedLogin login;
        login.password = db.GetText(u"password");
        login.account = db.GetText(u"account");
        login.id = db.GetInt(u"id");
        login.rememberPwd = db.GetInt(u"rememberpwd");
        login.autoLogin = db.GetInt(u"autologin");
        m_items.push_back(std::move(login));
    }
    db.Finalize();
    // A file damaged past the rows read so far is refused, not shown as a
    // shorter (or empty) list of logins.
    if (step != SQLITE_DONE) {
        WRITE_LOGF(u"loginuser: %d\r\n", step);
        m_items.clear();
        return false;
    }
    return true;
}

const SavedLogin* CSavedLogins::At(int index) const {
    if (index < 0 || size_t(index) >= m_items.size()) return nullptr;
    return &m_items[size_t(index)];
}

int CSavedLogins::Find(std::u16string_view account) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].account == account) return int(i);
    return -1;
}

int CSavedLogins::FindPrefix(std::u16string_view prefix) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (std::u16string_view(m_items[i].account).substr(0, prefix.size()) == prefix)
            return int(i);
    return -1;
}

CSavedLogins::DeleteResult CSavedLogins::Delete(int index) {
    const SavedLogin* login = At(index);
    if (!login) return kDeleteBadIndex;
    const std::u16string account = login->account;
    bool rowDeleted = false;
    {
        CSqlite db;
        if (db.Open(LoginDbPath()) == 0) {
            CSqliteStatement remove(db, u"DELETE FROM loginuser WHERE account=?");
            remove.BindText(1, account);
            rowDeleted = remove.Status() == 0 && remove.Run() == 0;
        }
    }
    if (rowDeleted) m_items.erase(m_items.begin() + index);
    DeleteAccountFolder(account);
    return rowDeleted ? kDeleteDone : kDeleteRowKept;
}
