// quillnet sync with a saved login whose password this user cannot open: it
// stops before any server is asked, says why, and leaves login.db alone.
#include <gtest/gtest.h>

#include "monitor/Account/SavedPassword.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Store/SqliteStatement.h"
#include "platform/ProcessPipe.h"
#include "support/AccountSupport.h"

namespace {

class SyncCommandTest : public ::testing::Test {
protected:
    void PutLogin(std::u16string_view stored) {
        CSqlite db;
        ASSERT_EQ(db.Open(m_folder.Join(u"login.db")), 0);
        CSqliteStatement insert(db,
                                u"INSERT INTO loginuser (id,account,password,rememberpwd,"
                                u"autologin,lastlogintime) VALUES(NULL,?,?,1,1,100)");
        insert.BindText(1, accounttest::kAccount);
        insert.BindText(2, stored);
        ASSERT_EQ(insert.Run(), 0);
    }
    std::u16string Stored() {
        CSqlite db;
        if (db.Open(m_folder.Join(u"login.db")) != 0 ||
            db.Query(u"SELECT password FROM loginuser") != 0 || db.Step() != 0)
            return u"(none)";
        return db.GetText(u"password");
    }
    // Standard output and error; the exit code in `code`.
    std::string Sync(int& code) {
        plat::ProcessPipe program;
        code = -100;
        if (!program.Start({plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"quillnet"),
                            u"--folder", m_folder.Folder().Path(), u"sync", accounttest::kAccount}))
            return "quillnet not started: build the quillnet target";
        std::string out;
        char buf[4096];
        for (int64_t n; (n = program.Read(buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        code = program.Wait();
        return out;
    }
    accounttest::ProgramFolder m_folder;
};

TEST_F(SyncCommandTest, APasswordSealedByAnotherUserIsNotSentAnywhere) {
    // Sealed for another account, which this user's system opens no more than
    // another user's; where nothing is sealed, the form alone cannot be opened.
    std::u16string foreign = StorePassword(u"li@quillnet.test", accounttest::kPassword);
    if (!IsSealedPassword(foreign))
        foreign = std::u16string(kSealedPasswordPrefix) + std::u16string(200, u'a');
    PutLogin(foreign);
    int code = 0;
    const std::string out = Sync(code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("the saved password of wang@quillnet.test was saved by another user"),
              std::string::npos)
        << out;
    EXPECT_EQ(Stored(), foreign);
}

}  // namespace
