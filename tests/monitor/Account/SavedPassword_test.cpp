// The stored form of a saved password: sealed for the user where the system
// can, masked elsewhere; older masked rows, and values another user sealed.
#include "monitor/Account/SavedPassword.h"

#include <gtest/gtest.h>

#include "monitor/Account/LoginForm.h"
#include "monitor/Account/PasswordMask.h"
#include "monitor/Account/SavedLogins.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Store/SqliteStatement.h"
#include "platform/DataProtection.h"
#include "support/AccountSupport.h"

namespace {

constexpr char16_t kOther[] = u"li@quillnet.test";

class SavedPasswordTest : public ::testing::Test {
protected:
    // Puts a row into login.db as an older version (or another user) left it.
    void PutRow(std::u16string_view account, std::u16string_view stored, int remember,
                int autoLogin, int time = 100) {
        CSqlite db;
        ASSERT_EQ(db.Open(m_folder.Join(u"login.db")), 0);
        CSqliteStatement insert(db,
                                u"INSERT INTO loginuser (id,account,password,rememberpwd,autologin,"
                                u"lastlogintime) VALUES(NULL,?,?,?,?,?)");
        insert.BindText(1, account);
        insert.BindText(2, stored);
        insert.BindInt(3, remember);
        insert.BindInt(4, autoLogin);
        insert.BindInt(5, time);
        ASSERT_EQ(insert.Run(), 0);
    }
    std::u16string StoredOf(std::u16string_view account) {
        CSavedLogins logins;
        EXPECT_TRUE(logins.Load());
        const SavedLogin* row = logins.At(logins.Find(account));
        return row ? row->password : u"(no row)";
    }
    // A value sealed by someone this user is not: here, sealed with another
    // account's entropy, which the system refuses to open just the same.
    static std::u16string ForeignSealed() {
        std::u16string sealed = StorePassword(kOther, u"Secret-42");
        if (!IsSealedPassword(sealed)) {
            // No sealing here: a value in the sealed form is still one this
            // machine cannot open.
            sealed = std::u16string(kSealedPasswordPrefix) + std::u16string(200, u'a');
        }
        return sealed;
    }
    accounttest::ProgramFolder m_folder;
};

TEST_F(SavedPasswordTest, StoredFormIsSealedWhereTheSystemSealsAndMaskedElsewhere) {
    const std::u16string stored = StorePassword(accounttest::kAccount, u"密码Pass1234567890xyz");
    std::u16string opened;
    ASSERT_TRUE(OpenStoredPassword(accounttest::kAccount, stored, opened));
    EXPECT_EQ(opened, u"密码Pass1234567890xyz");
    if (plat::UserDataProtectionAvailable()) {
        EXPECT_TRUE(IsSealedPassword(stored));
        // Nothing of the mask, nor the password's bytes in hexadecimal.
        EXPECT_EQ(stored.find(MaskPassword(accounttest::kAccount, u"密码Pass1234567890xyz")),
                  std::u16string::npos);
        EXPECT_EQ(stored.find(u"78797a"), std::u16string::npos);  // "xyz"
        // Sealed for the account: another account's entropy does not open it.
        EXPECT_FALSE(OpenStoredPassword(kOther, stored, opened));
        EXPECT_TRUE(opened.empty());
    } else {
        EXPECT_EQ(stored, MaskPassword(accounttest::kAccount, u"密码Pass1234567890xyz"));
    }
}

TEST_F(SavedPasswordTest, TellsSealedValuesFromMaskedAndPlainOnes) {
    struct Case {
        std::u16string stored;
        bool sealed;
    } cases[] = {
        {MaskPassword(accounttest::kAccount, u"p"), false},
        {u"old password", false},
        // Shorter than any mask: a plain password from before the mask.
        {std::u16string(kSealedPasswordPrefix) + u"00", false},
        {std::u16string(kSealedPasswordPrefix) + std::u16string(40, u'0'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSealedPassword(c.stored), c.sealed);
    // A sealed value that is not hexadecimal, or cut short, opens to nothing.
    std::u16string opened = u"left over";
    for (std::u16string damaged :
         {std::u16string(kSealedPasswordPrefix) + std::u16string(41, u'0'),
          std::u16string(kSealedPasswordPrefix) + std::u16string(40, u'g')}) {
        EXPECT_FALSE(OpenStoredPassword(accounttest::kAccount, damaged, opened));
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(SavedPasswordTest, AnOlderMaskedRowIsReadAndStoredInTodaysFormAtTheNextSave) {
    const std::u16string masked = MaskPassword(accounttest::kAccount, accounttest::kPassword);
    PutRow(accounttest::kAccount, masked, 1, 0);
    CLoginForm form;
    form.Load();
    EXPECT_EQ(form.State().password, accounttest::kPassword);
    EXPECT_TRUE(form.State().remember);
    ASSERT_EQ(SaveLogin(accounttest::kAccount, accounttest::kPassword, true, false, 200), 0);
    const std::u16string stored = StoredOf(accounttest::kAccount);
    EXPECT_EQ(IsSealedPassword(stored), plat::UserDataProtectionAvailable());
    EXPECT_EQ(stored == masked, !plat::UserDataProtectionAvailable());
    form.Load();
    EXPECT_EQ(form.State().password, accounttest::kPassword);
}

TEST_F(SavedPasswordTest, AValueSealedByAnotherUserCountsAsNotSavedAndIsLeftAlone) {
    const std::u16string foreign = ForeignSealed();
    PutRow(accounttest::kAccount, foreign, 1, 1, 200);
    PutRow(kOther, MaskPassword(kOther, u"密码abc"), 1, 0, 100);
    CLoginForm form;
    form.Load();
    // The most recent login is the foreign one.
    ASSERT_EQ(form.State().account, accounttest::kAccount);
    EXPECT_TRUE(form.State().password.empty());
    EXPECT_FALSE(form.State().loginPossible);
    EXPECT_FALSE(form.State().autoPending);  // nothing to sign in with
    // The user's own choices stand, for the password typed next.
    EXPECT_TRUE(form.State().remember);
    EXPECT_TRUE(form.State().autoLogin);
    // The other login still opens, and nothing was written.
    form.EntryChosen(1);
    EXPECT_EQ(form.State().password, u"密码abc");
    EXPECT_EQ(StoredOf(accounttest::kAccount), foreign);
    EXPECT_NE(m_folder.Folder().LogUtf8().find("saved password of wang@quillnet.test not opened"),
              std::string::npos);
}

}  // namespace
