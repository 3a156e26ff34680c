// The sign-in check end to end against mailsim: what the login window shows,
// what the monitor window receives, and what is left in login.db, server.ini
// and the account's folder.
#include <gtest/gtest.h>

#include "support/AccountSupport.h"
#include "monitor/Account/AccountFolder.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/Account/SavedLogins.h"
#include "monitor/Account/SavedPassword.h"

namespace {

using accounttest::kAccount;
using accounttest::kPassword;
using accounttest::Sim;

// A fixed clock value handed to the check through SetClock; saved row times and the LASTLOGIN
// logintime are compared against it, for example the text "1700000000" after the first sign-in.
constexpr int64_t kNow = 1700000000;

// Builds <program folder>\account\<account>\Address.db, the file a sign-in is expected to create
// for the account and a later sign-in to leave alone.
std::u16string AccountDb(const accounttest::ProgramFolder& folder, std::u16string_view account) {
    return plat::JoinPath({folder.Folder().Path(), u"account", account, u"Address.db"});
}

struct Row {
    bool found = false;
    std::u16string password;
    int remember = -1, autoLogin = -1, time = -1;
};

class SignInCheckTest : public accounttest::SimTest {
protected:
    // Points the link at mailsim, sets the MailHost and MailPort values that ExpectHandedOver
    // looks for, and starts at server type 0 so a TLS sign-in can be seen to raise it to 1.
    void SetUp() override {
        SimTest::SetUp();
        UseSimServers();
        m_folder.SetServer(u"MailHost", u"mail.example.test");
        m_folder.SetServer(u"MailPort", u"8080");
        m_link.ports.pop = Sim().Port("pop3");
        SetServerType(0);
    }
    // Every account and password pair given to SignIn during the test is checked to be absent from
    // the log.
    void TearDown() override {
        for (const auto& [account, password] : m_secrets)
            accounttest::ExpectNoPasswordInLog(m_folder.Folder(), account, password);
    }

    int SignIn(const std::u16string& account, const std::u16string& password, bool remember = true,
               bool autoLogin = false) {
        // Fresh recorders on each call, so the view and target checks see only this sign-in; the
        // clock reads m_now, so a test moves time by changing m_now between calls.
        m_view = accounttest::ViewRecorder();
        m_target = accounttest::TargetRecorder();
        m_secrets.emplace_back(account, password);
        CSignInCheck check(m_view, m_target);
        check.SetLink(m_link);
        check.SetClock([this] { return m_now; });
        return check.Run({account, password, remember, autoLogin});
    }
    // Walks every row, counting them into m_rows so a test can tell an update from an added row;
    // if login.db does not open, m_rows keeps its earlier value.
    Row Saved(const std::u16string& account) {
        Row row;
        CSqlite db;
        if (db.Open(m_folder.Join(u"login.db")) != 0) return row;
        int n = 0;
        if (db.Query(u"SELECT * FROM loginuser") == 0) {
            while (db.Step() == 0) {
                ++n;
                if (db.GetText(u"account") != account) continue;
                row.found = true;
                // The stored value is opened with the row's own account, the same way the login
                // window reads it.
                OpenStoredPassword(account, db.GetText(u"password"), row.password);
                row.remember = db.GetInt(u"rememberpwd");
                row.autoLogin = db.GetInt(u"autologin");
                row.time = db.GetInt(u"lastlogintime");
            }
        }
        m_rows = n;
        return row;
    }
    std::u16string Last(const char16_t* key) const { return m_folder.Get(u"LASTLOGIN", key); }
    // Writes LASTLOGIN as an earlier sign-in would, so the offline tests can choose who signed in
    // last, with which server type, and when.
    void SetLast(const std::u16string& user, int type, int64_t time) {
        m_folder.Set(u"LASTLOGIN", u"USERNAME", user);
        m_folder.Set(u"LASTLOGIN", u"servertype", plat::Format(u"%d", type));
        m_folder.Set(u"LASTLOGIN", u"logintime", plat::Format(u"%d", time));
    }
    // Discovery and POP3 both fail to connect.
    void NetworkDown() {
        // One port with nobody listening serves both the SMTP discovery and POP3, so neither can
        // connect.
        const int closed = accounttest::ClosedPort();
        m_folder.SetServer(u"SmtpPort", closed);
        m_folder.SetServer(u"PopPort", closed);
    }
    // The check stopped with a message and gave the window back.
    void ExpectStopped(int result, int want, const char16_t* text) {
        EXPECT_EQ(result, want);
        // The window must be disabled and then enabled again, in that order; the message must also
        // reach the log followed by CR LF.
        EXPECT_EQ(m_view.enabled, (std::vector<bool>{false, true}));
        EXPECT_EQ(m_view.status1, text);
        EXPECT_EQ(m_view.status2, u"");
        EXPECT_TRUE(m_target.values.empty());
        EXPECT_EQ(m_target.syncs, 0);
        EXPECT_NE(m_folder.Folder().Log().find(std::u16string(text) + u"\r\n"),
                  std::u16string::npos);
    }
    void ExpectHandedOver(int result, const std::u16string& account,
                          const std::u16string& password) {
        EXPECT_EQ(result, kSignInStarted);
        // A handover leaves the window disabled and passes exactly one set of values, carrying
        // MailHost and MailPort from SetUp.
        EXPECT_EQ(m_view.enabled, std::vector<bool>{false});  // left disabled
        EXPECT_EQ(m_view.status1, u"");
        ASSERT_EQ(m_target.values.size(), 1u);
        EXPECT_EQ(m_target.values[0].account, account);
        EXPECT_EQ(m_target.values[0].password, password);
        EXPECT_EQ(m_target.values[0].mailHost, u"mail.example.test");
        EXPECT_EQ(m_target.values[0].mailPort, u"8080");
        EXPECT_EQ(m_target.syncs, 1);
    }

    ServerLink m_link = accounttest::TestLink();
    accounttest::ViewRecorder m_view;
    accounttest::TargetRecorder m_target;
    int64_t m_now = kNow;
    int m_rows = 0;
    std::vector<std::pair<std::u16string, std::u16string>> m_secrets;
};

// Over the default pop3s link the server type becomes 1, LASTLOGIN is written, and the log names
// the pop3s port.
TEST_F(SignInCheckTest, ASignInOverTlsHandsOverAndRecordsTheLogin) {
    ExpectHandedOver(SignIn(kAccount, kPassword, true, false), kAccount, kPassword);
    EXPECT_EQ(m_view.settingsClosed, 1);
    EXPECT_EQ(ServerType(), 1);
    EXPECT_TRUE(plat::FileExists(AccountDb(m_folder, kAccount)));
    Row row = Saved(kAccount);
    EXPECT_TRUE(row.found);
    EXPECT_EQ(row.password, kPassword);
    EXPECT_EQ(row.remember, 1);
    EXPECT_EQ(row.autoLogin, 0);
    EXPECT_EQ(row.time, kNow);
    EXPECT_EQ(Last(u"USERNAME"), kAccount);
    EXPECT_EQ(Last(u"servertype"), u"1");
    EXPECT_EQ(Last(u"logintime"), u"1700000000");
    const std::string log = m_folder.Folder().LogUtf8();
    EXPECT_NE(log.find(plat::Utf16ToUtf8(
                  plat::Format(u"pop host:localhost,port:%d\r\n", Sim().Port("pop3s")))),
              std::string::npos);
}

TEST_F(SignInCheckTest, ASecondSignInUpdatesTheRowAndKeepsTheAccountsDatabase) {
    // Plain POP3 with server type 0: an empty PopPort makes the check use the plain port, and the
    // type stays 0.
    ASSERT_TRUE(accounttest::ResetSim("\"pop3_lower\": true, \"server_type\": 0"));
    m_folder.SetServer(u"PopPort", u"");  // the plain POP3 port
    ASSERT_EQ(SignIn(kAccount, kPassword, true, true), kSignInStarted);
    EXPECT_EQ(ServerType(), 0);
    EXPECT_EQ(Last(u"servertype"), u"0");
    const std::u16string db = AccountDb(m_folder, kAccount);
    // Marker bytes in the account's database: the second sign-in must keep them, not copy the
    // template over.
    ASSERT_TRUE(plat::WriteFile(db, "the account's own"));
    m_now = kNow + 100;
    ExpectHandedOver(SignIn(kAccount, kPassword, false, false), kAccount, kPassword);
    Row row = Saved(kAccount);
    // Still one row: the second sign-in updated the row, with remember off and the password
    // written anyway.
    EXPECT_EQ(m_rows, 1);
    EXPECT_EQ(row.password, kPassword);  // written whatever the remember box says
    EXPECT_EQ(row.remember, 0);
    EXPECT_EQ(row.autoLogin, 0);
    EXPECT_EQ(row.time, kNow + 100);
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(db, bytes));
    EXPECT_EQ(bytes, "the account's own");
}

TEST_F(SignInCheckTest, EachStopShowsItsMessageAndEnablesTheWindowAgain) {
    struct Case {
        const char* name;
        std::string sim;  // mailsim settings
        std::u16string account;
        std::u16string password;
        bool refused;       // the SMTP port has nobody listening
        bool unknownHosts;  // no host name resolves
        int result;
        const char16_t* text;
    } cases[] = {
        {"no address", "", u"wang-at-quillnet.test", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        {"slash", "", u"wang@quillnet.test/../../x", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        {"backslash", "", u"wang@quillnet.test\\x", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        {"dots", "", u"wang..li@quillnet.test", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        // Folders Windows would rename or take for a device.
        {"trailing dot", "", u"wang@quillnet.test.", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        {"trailing blank", "", u"wang@quillnet.test ", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        {"device", "", u"con.x@quillnet.test", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        {"pipe", "", u"wang@quillnet.test|x", kPassword, false, false, kSignInBadAddress,
         kSignInBadAddressText},
        // The web requests carry the account unencoded.
        {"parameters", "", u"wang@quillnet.test&share=1&mailbox=li@quillnet.test", kPassword, false,
         false, kSignInBadAddress, kSignInBadAddressText},
        // A line break would end the POP3 command: the rest would be commands of its own.
        {"password with CR LF", "", kAccount, u"Secret-42\r\nDELE 1", false, false,
         kSignInBadPassword, kSignInBadPasswordText},
        {"password with NUL", "", kAccount, std::u16string(u"Secret-42\0x", 11), false, false,
         kSignInBadPassword, kSignInBadPasswordText},
        {"refused", "", kAccount, kPassword, true, false, kSignInNoConnection,
         kSignInNoConnectionText},
        {"unknown", "", kAccount, kPassword, false, true, kSignInNoConnection,
         kSignInNoConnectionText},
        {"other server", "\"greeting\": \"220 mx ESMTP Postfix\\r\\n\"", kAccount, kPassword, false,
         false, kSignInNotService, kSignInNotServiceText},
        {"silent", "\"smtp_silent\": true", kAccount, kPassword, false, false, kSignInNotService,
         kSignInNotServiceText},
        {"wrong password", "", kAccount, u"not-the-password", false, false, kSignInLoginFailed,
         kSignInLoginFailedText},
    };
    // Each case starts from a reset mailsim and a cleared resolver, so an earlier case's refusing
    // resolver does not reach the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(accounttest::ResetSim(c.sim));
        // Refused cases point SMTP at a closed port; the rest use mailsim's SMTP port.
        m_folder.SetServer(u"SmtpPort", c.refused ? accounttest::ClosedPort() : Sim().Port("smtp"));
        m_link.resolve = nullptr;
        if (c.unknownHosts)
            m_link.resolve = [](std::u16string_view, plat::Ipv4Address&) { return false; };
        ExpectStopped(SignIn(c.account, c.password), c.result, c.text);
        // No stop may leave a login row or a LASTLOGIN user behind.
        EXPECT_FALSE(Saved(c.account).found);
        EXPECT_EQ(Last(u"USERNAME"), u"");
    }
}

TEST_F(SignInCheckTest, NoLoginIsSavedWhenTheAccountsBookCannotBeStored) {
    // A file where the accounts' folder should be: no folder can be made in it.
    ASSERT_TRUE(plat::DeleteTree(m_folder.Join(u"account")));
    ASSERT_TRUE(plat::WriteFile(m_folder.Join(u"account"), "not a folder"));
    ExpectStopped(SignIn(kAccount, kPassword), kSignInNoFolder, kSignInNoFolderText);
    EXPECT_FALSE(Saved(kAccount).found);
    EXPECT_EQ(Last(u"USERNAME"), u"");
}

TEST_F(SignInCheckTest, AGreetingThatRanOutOfTimeIsATimeOut) {
    uint64_t now = 0;
    // Each read of the link's tick jumps 40000 ahead, so the wait for the greeting passes its
    // limit at once.
    m_link.tick = [&now] { return now += 40000; };
    ExpectStopped(SignIn(kAccount, kPassword), kSignInTimedOut, kSignInTimedOutText);
}

TEST_F(SignInCheckTest, APartnerDomainPassesForAnotherServersGreeting) {
    ASSERT_TRUE(accounttest::ResetSim("\"greeting\": \"220 mx ESMTP Postfix\\r\\n\""));
    // The list ends at the first empty entry.
    m_folder.Set(u"DOMAIN", u"Domain1", u"smtp.example.org");
    m_folder.Set(u"DOMAIN", u"Domain2", u"");
    m_folder.Set(u"DOMAIN", u"Domain3", u"127.0.0.1");
    ExpectStopped(SignIn(kAccount, kPassword), kSignInNotService, kSignInNotServiceText);
    // Blanks around the entry do not keep it from matching the greeting's server.
    m_folder.Set(u"DOMAIN", u"Domain2", u"  127.0.0.1 ");
    // Type 1 before the sign-in, so the kept value can be told from SetUp's 0.
    SetServerType(1);
    ExpectHandedOver(SignIn(kAccount, kPassword), kAccount, kPassword);
    EXPECT_EQ(Last(u"servertype"), u"1");  // kept from before
}

TEST_F(SignInCheckTest, TheLastAccountSignsInWithinEightDaysWhileTheServersAreDown) {
    // logintime is 60 seconds inside the offline window and passes; at 467 the age is exactly
    // kOfflineSignInSeconds and is stopped, so the age must be below the limit.
    SetLast(kAccount, 1, kNow - kOfflineSignInSeconds + 60);
    NetworkDown();
    ExpectHandedOver(SignIn(kAccount, kPassword), kAccount, kPassword);
    EXPECT_EQ(ServerType(), 1);
    // With the servers down, logintime is left as it was, not set to m_now.
    EXPECT_EQ(Last(u"logintime"), plat::Format(u"%d", kNow - kOfflineSignInSeconds + 60));
    // Nobody checked the password: it waits for the service's word.
    EXPECT_FALSE(Saved(kAccount).found);
    // The unchecked password goes to the target's waiting list with its remember choice and the
    // time of this attempt.
    ASSERT_EQ(m_target.waiting.size(), 1u);
    EXPECT_EQ(m_target.waiting[0].account, kAccount);
    EXPECT_EQ(m_target.waiting[0].password, kPassword);
    EXPECT_TRUE(m_target.waiting[0].remember);
    EXPECT_EQ(m_target.waiting[0].time, kNow);

    // Another account, or the same one after eight days, is stopped.
    ExpectStopped(SignIn(u"li@quillnet.test", accounttest::kChinesePassword), kSignInNoConnection,
                  kSignInNoConnectionText);
    SetLast(kAccount, 1, kNow - kOfflineSignInSeconds);
    ExpectStopped(SignIn(kAccount, kPassword), kSignInNoConnection, kSignInNoConnectionText);
}

TEST_F(SignInCheckTest, TheLastAccountGoesOnWhenPop3IsDownButNotWhenItRefuses) {
    ASSERT_EQ(SignIn(kAccount, kPassword), kSignInStarted);
    EXPECT_TRUE(m_target.waiting.empty());  // checked: saved at once
    // A logintime three windows old: the shortcut here comes from SMTP discovery answering while
    // POP3 does not connect, not from the age.
    SetLast(kAccount, 0, kNow - 3 * kOfflineSignInSeconds);
    m_folder.SetServer(u"PopPort", accounttest::ClosedPort());
    m_now = kNow + 50;
    ExpectHandedOver(SignIn(kAccount, u"Unsure-77"), kAccount, u"Unsure-77");
    EXPECT_EQ(Last(u"logintime"), u"1700000050");  // discovery answered: rewritten
    EXPECT_EQ(m_target.waiting.size(), 1u);
    // The unchecked password leaves the saved row as the first, checked sign-in wrote it.
    EXPECT_EQ(Saved(kAccount).password, kPassword);
    EXPECT_EQ(Saved(kAccount).time, kNow);

    m_folder.SetServer(u"PopPort", Sim().Port("pop3s"));
    // POP3 answering with a refusal stops the last account even though discovery works.
    ExpectStopped(SignIn(kAccount, u"mistyped"), kSignInLoginFailed, kSignInLoginFailedText);
    // Not even through the offline shortcut.
    m_folder.SetServer(u"SmtpPort", accounttest::ClosedPort());
    ExpectStopped(SignIn(kAccount, u"mistyped"), kSignInLoginFailed, kSignInLoginFailedText);
    EXPECT_EQ(Saved(kAccount).password, kPassword);
}

TEST_F(SignInCheckTest, TextAfterTheAddressIsPartOfTheAccountAndItsQuotesStayInTheValue) {
    const std::u16string account = accounttest::kAccountWithRemark;
    // The plain account signs in first, so the remark account must get a second row and not
    // overwrite this one.
    ASSERT_EQ(SignIn(kAccount, kPassword), kSignInStarted);
    m_now = kNow + 5;
    ExpectHandedOver(SignIn(account, kPassword), account, kPassword);
    m_now = kNow + 9;
    // Third sign-in: remember off, auto-login on, at kNow + 9; the row shows the change and the
    // count stays at two.
    ASSERT_EQ(SignIn(account, kPassword, false, true), kSignInStarted);
    Row row = Saved(account);
    EXPECT_TRUE(row.found);
    EXPECT_EQ(row.autoLogin, 1);
    EXPECT_EQ(row.time, kNow + 9);
    EXPECT_EQ(m_rows, 2);
    EXPECT_EQ(Saved(kAccount).time, kNow);  // the update touched its own row only
    EXPECT_TRUE(plat::FileExists(AccountDb(m_folder, account)));
}

TEST_F(SignInCheckTest, AnAccountOfOnlyAnAtAndADomainAsksSmtpAndPop3OfThatDomain) {
    m_folder.SetServer(u"SmtpHost", u"");
    m_folder.SetServer(u"PopHost", u"");
    m_folder.SetServer(u"PopPort", u"");
    std::vector<std::u16string> asked;
    // Records each host name asked for and answers every one with the same address.
    m_link.resolve = [&asked](std::u16string_view host, plat::Ipv4Address& a) {
        asked.emplace_back(host);
        a = 0x7F000001;
        return true;
    };
    ExpectHandedOver(SignIn(u"@quillnet.test", kPassword), u"@quillnet.test", kPassword);
    // With SmtpHost and PopHost empty, the hosts come from the domain after the at sign:
    // smtp.quillnet.test first, then pop3.quillnet.test.
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"smtp.quillnet.test", u"pop3.quillnet.test"}));
}

TEST_F(SignInCheckTest, ASignInSucceedsWhenItsLoginCannotBeSaved) {
    // An empty login.db is made again from the schema: the login is kept.
    ASSERT_TRUE(plat::DeleteFile(m_folder.Join(u"login.db")));
    ASSERT_TRUE(plat::WriteFile(m_folder.Join(u"login.db"), ""));
    ExpectHandedOver(SignIn(kAccount, kPassword), kAccount, kPassword);
    EXPECT_TRUE(Saved(kAccount).found);
    // A login.db that cannot be opened at all.
    ASSERT_TRUE(plat::DeleteFile(m_folder.Join(u"login.db")));
    // A folder where login.db should be cannot be opened; the sign-in still hands over, and the
    // log records the failed open.
    ASSERT_TRUE(plat::CreateDirectory(m_folder.Join(u"login.db")));
    ExpectHandedOver(SignIn(kAccount, kPassword), kAccount, kPassword);
    EXPECT_NE(m_folder.Folder().LogUtf8().find("sqlite.Open fail ret:"), std::string::npos);
}

TEST_F(SignInCheckTest, WithoutATemplateTheAccountFolderIsMadeEmpty) {
    // Without the Address.db template the account folder is still made, but no database is placed
    // in it.
    ASSERT_TRUE(plat::DeleteFile(m_folder.Join(u"Address.db")));
    ExpectHandedOver(SignIn(kAccount, kPassword), kAccount, kPassword);
    EXPECT_TRUE(plat::DirectoryExists(plat::FolderOf(AccountDb(m_folder, kAccount))));
    EXPECT_FALSE(plat::FileExists(AccountDb(m_folder, kAccount)));
}

}  // namespace
