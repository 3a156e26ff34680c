// The password mask, the account folder and the saved logins in login.db.
#include "monitor/Account/SavedLogins.h"

#include <gtest/gtest.h>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Account/SavedPassword.h"
#include "monitor/Store/Sqlite.h"
#include "platform/DataProtection.h"
#include "platform/FileAccess.h"
#include "support/AccountSupport.h"

namespace {

// OpenStoredPassword's failure is recorded through EXPECT_TRUE, but the function still returns
// whatever password holds, so callers compare the text as well.
std::u16string Opened(std::u16string_view account, std::u16string_view stored) {
    std::u16string password;
    EXPECT_TRUE(OpenStoredPassword(account, stored, password));
    return password;
}

// Each case is checked both ways: masking gives the stored text, and unmasking the stored text
// gives the password back.
TEST(PasswordMask, MatchesTheStoredFormOfKnownLogins) {
    // Worked out with another MD5 implementation.
    struct Case {
        const char16_t* account;
        const char16_t* password;
        // Stored texts are lowercase hex. The second password is 23 UTF-8 bytes, hence 46
        // characters, and the empty password still yields 32.
        const char16_t* stored;
    } cases[] = {
        {u"wang@quillnet.test", u"secret", u"0ff76af92c70568cfcb33b03bd8ed1e6"},
        {u"张三@例子.中国", u"密码Pass1234567890xyz",
         u"b380a08f08f61b7c5bf99f698e0947873738393078797a"},
        {u"a@b.c", u"", u"47c9e8a58f70df644fd3d2dc4cb37e34"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskPassword(c.account, c.password), c.stored);
        EXPECT_EQ(UnmaskPassword(c.account, c.stored), c.password);
    }
}

TEST(PasswordMask, HidesOnlyTheFirstSixteenBytes) {
    // 20 bytes: 40 characters, the last 8 the last four bytes in the clear.
    std::u16string stored = MaskPassword(u"wang@quillnet.test", u"abcdefghijklmnopWXYZ");
    // Two hex characters per byte: 20 bytes give 40. A 3-byte password also gives 32, so the
    // masked part is always 16 bytes.
    EXPECT_EQ(stored.size(), 40u);
    EXPECT_EQ(stored.substr(32), u"5758595a");
    EXPECT_EQ(MaskPassword(u"wang@quillnet.test", u"abc").size(), 32u);
    // A different account gives a different mask.
    EXPECT_NE(MaskPassword(u"li@quillnet.test", u"abc"),
              MaskPassword(u"wang@quillnet.test", u"abc"));
}

TEST(PasswordMask, ShortTextIsAPlainPasswordAndTheDecoderIsLenient) {
    // Text shorter than 32 characters cannot hold the 16 masked bytes and is handed back unchanged
    // as a plain password.
    const std::u16string plain31(31, u'f');
    EXPECT_EQ(UnmaskPassword(u"wang@quillnet.test", plain31), plain31);
    EXPECT_EQ(UnmaskPassword(u"a@b.c", u"old password"), u"old password");
    const std::u16string stored = MaskPassword(u"a@b.c", u"pass");
    std::u16string upper = stored;
    // Uppercase hex decodes to the same password, so stored text is read without regard to case.
    for (auto& ch : upper) ch = plat::ToUpperChar(ch);
    EXPECT_EQ(UnmaskPassword(u"a@b.c", upper), u"pass");
    // An odd last character is dropped.
    EXPECT_EQ(UnmaskPassword(u"a@b.c", stored + u"7"), u"pass");
}

TEST(AccountFolder, RefusesAccountsThatNameAnotherFolder) {
    struct Case {
        const char16_t* account;
        bool safe;
    } cases[] = {
        {u"wang@quillnet.test", true},
        {u"wang@quillnet.test it's me", true},
        {u"张三@例子.中国", true},
        {u"wang@quillnet.test/../../etc", false},
        {u"wang@quillnet.test\\..\\x", false},
        {u"wang@quillnet.test..", false},
        {u"wang@quillnet.test\ttab", false},
        {u"", false},
        // Names Windows would change or refuse as a folder, refused on every system.
        {u"wang@quillnet.test.", false},
        {u"wang@quillnet.test ", false},
        {u"con.x@quillnet.test", false},
        {u"NUL.x@quillnet.test", false},
        {u"com1.z@quillnet.test", false},
        {u"lpt9.x@quillnet.test", false},
        {u"lpt9@quillnet.test", true},  // the part before the first dot is "lpt9@quillnet"
        {u"aux .x@quillnet.test", false},
        {u"conx@quillnet.test", true},
        {u"com10@quillnet.test", true},
        {u"x.con@quillnet.test", true},
        {u"wang@quillnet.test:stream", false},
        {u"wang<@quillnet.test", false},
        {u"wang>@quillnet.test", false},
        {u"wang\"@quillnet.test", false},
        {u"wang|@quillnet.test", false},
        {u"wang?@quillnet.test", false},
        {u"wang*@quillnet.test", false},
        {u"x@corp.test&share=1&mailbox=boss@corp.test", false},
        {u"x@corp.test=1", false},
        {u"x@corp.test%26", false},
        {u"x@corp.test+1", false},
        {u"x@corp.test#1", false},
    };
    // An unsafe account yields an empty folder path and an empty database path, so callers detect
    // the refusal by an empty result.
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeAccountName(c.account), c.safe) << plat::Utf16ToUtf8(c.account);
        EXPECT_EQ(AccountFolderPath(c.account).empty(), !c.safe);
        EXPECT_EQ(AccountDbPath(c.account).empty(), !c.safe);
    }
}

TEST(AccountFolder, AccountsThatDifferOnlyInCaseShareOneFolderOnEverySystem) {
    const std::u16string folder = AccountFolderPath(u"wang@quillnet.test");
    EXPECT_EQ(AccountFolderPath(u"WANG@QuillNet.TEST"), folder);
    // The database path is the account folder joined with Address.db, and it uses the same case
    // folding.
    EXPECT_EQ(AccountDbPath(u"Wang@quillnet.test"), plat::JoinPath(folder, u"Address.db"));
    EXPECT_EQ(plat::FileNameOf(folder), u"wang@quillnet.test");
}

class SavedLoginsTest : public ::testing::Test {
protected:
    // Account folders live under <program folder>/account/<account>.
    std::u16string FolderOf(std::u16string_view account) const {
        return plat::JoinPath({m_folder.Folder().Path(), u"account", account});
    }
    // Counts rows by stepping until Step stops returning 0; if the query fails, the count is 0.
    int Rows() {
        CSqlite db;
        db.Open(m_folder.Join(u"login.db"));
        int n = 0;
        if (db.Query(u"SELECT * FROM loginuser") == 0)
            while (db.Step() == 0) ++n;
        return n;
    }
    accounttest::ProgramFolder m_folder;
};

TEST_F(SavedLoginsTest, PreparingCopiesTheTemplateOnlyWhenTheFolderHasNone) {
    ASSERT_TRUE(PrepareAccountFolder(accounttest::kAccount));
    const std::u16string db = plat::JoinPath(FolderOf(accounttest::kAccount), u"Address.db");
    // The first preparation copies the program folder's Address.db, so both files have the same
    // size.
    EXPECT_EQ(plat::FileSize(db), plat::FileSize(m_folder.Join(u"Address.db")));
    ASSERT_TRUE(plat::WriteFile(db, "kept"));
    // The folder already has an Address.db now, so a second preparation must leave the "kept"
    // bytes in place.
    ASSERT_TRUE(PrepareAccountFolder(accounttest::kAccount));
    std::string bytes;
    plat::ReadFile(db, bytes);
    EXPECT_EQ(bytes, "kept");
    // An account that names another folder is refused before anything is created.
    EXPECT_FALSE(PrepareAccountFolder(u"wang@quillnet.test/../../x"));
}

TEST_F(SavedLoginsTest, LoadsTheMostRecentFirstAndFindsByAccountAndPrefix) {
    // The save times 100, 300 and 200 are given out of order, so loading must sort by time, newest
    // first.
    ASSERT_EQ(SaveLogin(u"old@quillnet.test", u"p1", true, false, 100), 0);
    ASSERT_EQ(SaveLogin(u"new@quillnet.test", u"p2", false, false, 300), 0);
    ASSERT_EQ(SaveLogin(u"mid@quillnet.test", u"p3", true, true, 200), 0);
    CSavedLogins logins;
    ASSERT_TRUE(logins.Load());
    ASSERT_EQ(logins.Items().size(), 3u);
    EXPECT_EQ(logins.Items()[0].account, u"new@quillnet.test");
    EXPECT_EQ(logins.Items()[1].account, u"mid@quillnet.test");
    EXPECT_EQ(logins.Items()[2].account, u"old@quillnet.test");
    EXPECT_EQ(logins.Items()[1].rememberPwd, 1);
    EXPECT_EQ(logins.Items()[1].autoLogin, 1);
    EXPECT_GT(logins.Items()[1].id, 0);
    // Saved passwords are stored masked, so they are read back through Opened.
    EXPECT_EQ(Opened(u"mid@quillnet.test", logins.Items()[1].password), u"p3");
    EXPECT_EQ(logins.Find(u"old@quillnet.test"), 2);
    // Find matches the whole account with case counting, so OLD@ is not found.
    EXPECT_EQ(logins.Find(u"OLD@quillnet.test"), -1);
    EXPECT_EQ(logins.FindPrefix(u"mi"), 1);
    EXPECT_EQ(logins.FindPrefix(u"Mi"), -1);
    // An empty prefix matches every account, and the first in list order wins, giving index 0.
    EXPECT_EQ(logins.FindPrefix(u""), 0);
}

// A login.db whose table SQLite cannot read through (rows out of order on
// its page, found by the fuzzing): refused, not read as a shorter list.
TEST_F(SavedLoginsTest, AStoreDamagedPastItsFirstRowsIsRefused) {
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(
        plat::Utf8ToUtf16(QN_SOURCE_DIR "/fuzz/regressions/db_open/login-rows-out-of-order"), bytes));
    ASSERT_TRUE(plat::WriteFile(m_folder.Join(u"login.db"), bytes.substr(1)));  // after the target's mode byte
    CSavedLogins logins;
    // Loading is all or nothing: a table that breaks partway through gives false and an empty
    // list, not the rows read before the damage.
    EXPECT_FALSE(logins.Load());
    EXPECT_TRUE(logins.Items().empty());
}

TEST_F(SavedLoginsTest, DeletingRemovesTheRowAndTheFolderWithEverythingInIt) {
    // The quote inside the account makes the delete's SQL handle quoting.
    const std::u16string account = accounttest::kAccountWithRemark;  // a quote inside
    ASSERT_EQ(SaveLogin(u"other@quillnet.test", u"p", true, false, 1), 0);
    ASSERT_EQ(SaveLogin(account, u"p", true, false, 2), 0);
    ASSERT_TRUE(PrepareAccountFolder(account));
    // A subfolder inside the account folder checks that deletion removes the folder's contents as
    // well.
    ASSERT_TRUE(plat::CreateDirectory(plat::JoinPath(FolderOf(account), u"http")));
    CSavedLogins logins;
    ASSERT_TRUE(logins.Load());
    // Index 5 is past the two entries and changes nothing.
    EXPECT_EQ(logins.Delete(5), CSavedLogins::kDeleteBadIndex);
    // Entry 0 is the account saved with the later time, 2.
    EXPECT_EQ(logins.Delete(0), CSavedLogins::kDeleteDone);
    EXPECT_EQ(logins.Items().size(), 1u);
    EXPECT_EQ(Rows(), 1);
    EXPECT_FALSE(plat::DirectoryExists(FolderOf(account)));
    // The delete writes the removed folder's path to the log under "strPath:".
    EXPECT_NE(m_folder.Folder().LogUtf8().find("strPath:"), std::string::npos);
}

TEST_F(SavedLoginsTest, TheFolderGoesEvenWhenTheRowCannotBeDeleted) {
    ASSERT_EQ(SaveLogin(accounttest::kAccount, u"p", true, false, 1), 0);
    ASSERT_TRUE(PrepareAccountFolder(accounttest::kAccount));
    CSavedLogins logins;
    ASSERT_TRUE(logins.Load());
    // The table goes away behind the list's back.
    {
        CSqlite db;
        ASSERT_EQ(db.Open(m_folder.Join(u"login.db")), 0);
        ASSERT_EQ(db.Exec(u"DROP TABLE loginuser"), 0);
    }
    // With the table gone, the row cannot be removed: the result says so and the entry stays in
    // the list.
    EXPECT_EQ(logins.Delete(0), CSavedLogins::kDeleteRowKept);
    EXPECT_EQ(logins.Items().size(), 1u);
    // The folder is removed even though the row stayed.
    EXPECT_FALSE(plat::DirectoryExists(FolderOf(accounttest::kAccount)));
}

TEST_F(SavedLoginsTest, AnAccountThatNamesAnotherFolderDeletesNothing) {
    // A row an older version could have written.
    {
        CSqlite db;
        ASSERT_EQ(db.Open(m_folder.Join(u"login.db")), 0);
        ASSERT_EQ(db.Exec(u"INSERT INTO loginuser (id,account,password,rememberpwd,autologin,"
                          u"lastlogintime) VALUES(NULL,'a@b.c/../../keep','',0,0,1)"),
                  0);
    }
    const std::u16string keep = m_folder.Join(u"keep");
    ASSERT_TRUE(plat::CreateDirectory(keep));
    CSavedLogins logins;
    ASSERT_TRUE(logins.Load());
    // The row is removed and reported done, but the traversing account maps to no folder, so the
    // keep folder outside survives.
    EXPECT_EQ(logins.Delete(0), CSavedLogins::kDeleteDone);
    EXPECT_TRUE(plat::DirectoryExists(keep));
    EXPECT_EQ(Rows(), 0);
}

TEST_F(SavedLoginsTest, LoginsAndAccountFoldersAreTheOwnersOnly) {
    // The shipped template is everybody's; a saved login makes it the owner's
    // where passwords are only masked. Where they are sealed per user, the
    // machine's users share it as the installer set it up.
    EXPECT_FALSE(plat::IsOwnerOnly(m_folder.Join(u"login.db")));
    ASSERT_EQ(SaveLogin(accounttest::kAccount, u"p", true, false, 1), 0);
    // Whether login.db becomes owner-only depends on whether per-user data protection is
    // available.
    EXPECT_EQ(plat::IsOwnerOnly(m_folder.Join(u"login.db")),
              !plat::UserDataProtectionAvailable());
    // The folder and the template's copy in it.
    ASSERT_FALSE(plat::IsOwnerOnly(m_folder.Join(u"Address.db")));
    ASSERT_TRUE(PrepareAccountFolder(accounttest::kAccount));
    EXPECT_TRUE(plat::IsOwnerOnly(FolderOf(accounttest::kAccount)));
    const std::u16string db = plat::JoinPath(FolderOf(accounttest::kAccount), u"Address.db");
    EXPECT_TRUE(plat::IsOwnerOnly(db));
    // A folder and a book from before are tightened when the account signs in.
    const std::u16string old = u"old@quillnet.test";
    ASSERT_TRUE(plat::CreateDirectory(FolderOf(old)));
    ASSERT_TRUE(plat::WriteFile(plat::JoinPath(FolderOf(old), u"Address.db"), "book"));
    ASSERT_FALSE(plat::IsOwnerOnly(FolderOf(old)));
    // Preparing an existing folder restricts both the folder and the book already in it, without
    // replacing the book.
    ASSERT_TRUE(PrepareAccountFolder(old));
    EXPECT_TRUE(plat::IsOwnerOnly(FolderOf(old)));
    EXPECT_TRUE(plat::IsOwnerOnly(plat::JoinPath(FolderOf(old), u"Address.db")));
}

TEST_F(SavedLoginsTest, ANewAccountFolderIsTheOwnersFromTheStart) {
    ASSERT_TRUE(PrepareAccountFolder(accounttest::kAccount));
    EXPECT_TRUE(plat::IsOwnerOnly(FolderOf(accounttest::kAccount)));
}

TEST_F(SavedLoginsTest, AMissingOrEmptyLoginDbIsMadeAgainBeforeALoginIsSaved) {
    // The same steps run for a missing file and for a zero-length file.
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "missing");
        ASSERT_TRUE(plat::DeleteFile(m_folder.Join(u"login.db")));
        if (empty) {
            ASSERT_TRUE(plat::WriteFile(m_folder.Join(u"login.db"), ""));
        }
        CSavedLogins logins;
        // A missing file loads as an empty list with true; a zero-length file has no table and
        // gives false.
        EXPECT_EQ(logins.Load(), !empty);  // an empty file has no table to read
        EXPECT_TRUE(logins.Empty());
        // Loading leaves a missing file missing.
        EXPECT_EQ(plat::FileExists(m_folder.Join(u"login.db")), empty);
        // Saving remakes login.db from the template in both cases.
        ASSERT_EQ(SaveLogin(accounttest::kAccount, u"p", true, true, 7), 0);
        ASSERT_TRUE(logins.Load());
        ASSERT_EQ(logins.Items().size(), 1u);
        EXPECT_EQ(logins.Items()[0].account, accounttest::kAccount);
        EXPECT_EQ(logins.Items()[0].autoLogin, 1);
        EXPECT_EQ(plat::IsOwnerOnly(m_folder.Join(u"login.db")),
                  !plat::UserDataProtectionAvailable());
        // No temporary .new file may be left next to login.db after it is remade.
        EXPECT_FALSE(plat::FileExists(m_folder.Join(u"login.db.new")));
    }
    // The log records that login.db was made from the template.
    EXPECT_NE(m_folder.Folder().LogUtf8().find("login.db made from the template: 1"),
              std::string::npos);
}

TEST_F(SavedLoginsTest, AWriteThatIsRefusedKeepsTheSavedLoginsAndIsLogged) {
    ASSERT_EQ(SaveLogin(u"first@quillnet.test", u"p1", true, false, 10), 0);
    ASSERT_EQ(SaveLogin(accounttest::kAccount, u"p2", true, true, 20), 0);
    {
        // Another process holds the write lock: the store refuses every write.
        CSqlite holder;
        ASSERT_EQ(holder.Open(m_folder.Join(u"login.db")), 0);
        // BEGIN IMMEDIATE takes SQLite's write lock on the connection, so every write by SaveLogin
        // fails until the ROLLBACK.
        ASSERT_EQ(holder.Exec(u"BEGIN IMMEDIATE"), 0);
        // Both an update of an existing row and an insert of a new one must report failure.
        EXPECT_NE(SaveLogin(accounttest::kAccount, u"changed", false, false, 30), 0);  // update
        EXPECT_NE(SaveLogin(u"new@quillnet.test", u"p3", true, false, 40), 0);         // insert
        ASSERT_EQ(holder.Exec(u"ROLLBACK"), 0);
    }
    CSavedLogins logins;
    ASSERT_TRUE(logins.Load());
    // Neither failed write changed the store: the same two logins with the same password and flags
    // remain, newest first.
    ASSERT_EQ(logins.Items().size(), 2u);
    EXPECT_EQ(logins.Items()[0].account, accounttest::kAccount);
    EXPECT_EQ(Opened(accounttest::kAccount, logins.Items()[0].password), u"p2");
    EXPECT_EQ(logins.Items()[0].rememberPwd, 1);
    EXPECT_EQ(logins.Items()[0].autoLogin, 1);
    EXPECT_EQ(logins.Items()[1].account, u"first@quillnet.test");
    const std::string log = m_folder.Folder().LogUtf8();
    // The log gives SQLite's result code, 5 being SQLITE_BUSY, and says login.db was left
    // unchanged.
    EXPECT_NE(log.find("SaveLogin fail ret:5, login.db left as it was"), std::string::npos);
    // The password from the failed save must not appear anywhere in the log.
    accounttest::ExpectNoPasswordInLog(m_folder.Folder(), accounttest::kAccount, u"changed");
}

}  // namespace
