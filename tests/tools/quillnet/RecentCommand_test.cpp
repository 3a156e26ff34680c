// quillnet recent: the address book's node of recent recipients listed as the
// window lists it, as a table and as JSON, and cleared.
#include <gtest/gtest.h>

#include "monitor/AddressBook/RecentRecipients.h"
#include "support/ProgramOutput.h"
#include "support/SyncTestSupport.h"

namespace {

constexpr char16_t kAccount[] = u"wang@corp.cn";

class RecentCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A shared book whose top group 1 holds group 2, which holds contact 5; lina below points
        // at exactly these ids.
        synctest::ExecSql(db,
                          "INSERT INTO contact_group_share VALUES (1,0,'公司共享通讯录',4,0),"
                          "(2,1,'研发中心',4,1);"
                          "INSERT INTO contact_share (id,cg_id,name,email,sortid) VALUES "
                          "(5,2,'李娜','lina@x.cn',0);");
        // gone points at no contact or group, so the listing marks it as in neither book.
        RecentEntry lina, gone;
        lina.address = u"lina@x.cn";
        lina.name = u"李娜";
        lina.shared = true;
        lina.contactId = 5;
        lina.groupId = 2;
        gone.address = u"old@x.cn";
        gone.name = u"老\"王";
        // The first entry of the list is the one listed first, as number 1.
        ASSERT_TRUE(CRecentRecipients(RecentDbPathOf(kAccount)).Remember({lina, gone}));
    }
    // Its standard output; the exit code in `code`.
    std::string Run(const std::vector<std::u16string>& args, int& code) {
        std::vector<std::u16string> argv = {
            plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"quillnet"), u"--folder",
            folder.Path(), u"recent"};
        argv.insert(argv.end(), args.begin(), args.end());
        // Returns only standard output; `code` receives the exit code.
        return qntest::ProgramOutput(argv, code);
    }

    qntest::TestFolder folder;
    // Declared after `folder`, whose member initializer must have run before MakeAccountDb uses
    // it.
    std::u16string db = synctest::MakeAccountDb(folder, kAccount);
};

TEST_F(RecentCommandTest, ListsTheNodeAsTheWindowDoesAndClearsIt) {
    int code;
    std::string out = Run({kAccount}, code);
    EXPECT_EQ(code, 0);
    // Each line holds a number, then name <address>, then group and book. An entry found in
    // neither book gets the private book's label and a note, and a count line ends the list.
    EXPECT_EQ(out,
              "1  李娜 <lina@x.cn>  研发中心  公司共享通讯录\n"
              "2  老\"王 <old@x.cn>  私有通讯录  (no longer in either book)\n"
              "2 recent recipients, most recent first\n");

    out = Run({kAccount, u"--json"}, code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("\"name\": \"李娜\",\n      \"email\": \"lina@x.cn\",\n      \"group\": "
                       "\"研发中心\",\n      \"book\": \"公司共享通讯录\",\n      \"shared\": "
                       "true,\n      \"id\": 5,\n      \"gone\": false"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"name\": \"老\\\"王\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"id\": null,\n      \"gone\": true"), std::string::npos) << out;
    EXPECT_NE(out.find("\"count\": 2"), std::string::npos) << out;

    EXPECT_EQ(Run({kAccount, u"--clear"}, code), "recent recipients cleared\n");
    EXPECT_EQ(code, 0);
    // An empty list still prints its count line, with 0.
    EXPECT_EQ(Run({kAccount}, code), "0 recent recipients, most recent first\n");
    EXPECT_NE(Run({kAccount, u"--json"}, code).find("\"count\": 0"), std::string::npos);
}

TEST_F(RecentCommandTest, AnAccountWithoutABookOrABadCommandLineFails) {
    int code;
    Run({u"nobody@corp.cn"}, code);
    EXPECT_EQ(code, 1);
    // A path-like account name fails with 1, and the check after it shows the clear never reached
    // the real account's list.
    Run({u"../account/wang@corp.cn", u"--clear"}, code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(CRecentRecipients(RecentDbPathOf(kAccount)).List().empty());
    // --json and --clear together are a usage error, exit code 2.
    Run({kAccount, u"--json", u"--clear"}, code);
    EXPECT_EQ(code, 2);
}

}  // namespace
