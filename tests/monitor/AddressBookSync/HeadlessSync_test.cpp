// The sync chain end to end against mailsim: the sign-in check hands over, the
// three web calls run, their callbacks store the books, and the events lead
// the chain to its end, for both server generations and for every outcome a
// reply can have.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/SyncTestSupport.h"
#include "monitor/Account/SavedPassword.h"
#include "monitor/Account/SavedLogins.h"
#include "support/AccountSupport.h"
#include "monitor/AddressBookSync/HeadlessSync.h"
#include "monitor/AddressBookSync/Thread.h"
#include "monitor/AddressBookSync/WebCall.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Account/SignInCheck.h"
#include "platform/Profile.h"
#include "support/Mailsim.h"
#include "support/SmallDisk.h"

using synctest::N;
using synctest::Rows;
using synctest::U;
using Strings = std::vector<std::string>;

namespace {

const char kAccount[] = "wang@corp.cn";
const char kPassword[] = "pw";
constexpr uint32_t kChainLimitMs = 120000;

// Shared ids of both kinds; a contact in two groups (the server sends it once
// per group), one in none.
const char kSharedBook[] = R"({"sharetime": 1717200000,
  "groups": [{"id": 5, "parent": 0, "name": "云帆科技"}, {"id": 7, "parent": 5, "name": "研发部"},
             {"id": "l12", "parent": 7, "name": "存储组"}],
  "contacts": [{"groups": [7], "sortid": 2, "name": "王伟", "email": "wangwei@corp.cn", "mobile": "138"},
               {"groups": ["l12"], "name": "李娜", "email": "lina@corp.cn"},
               {"name": "钱七", "email": "qianqi@corp.cn"},
               {"groups": [5, 7], "name": "赵六", "email": "zhaoliu@corp.cn"}]})";
// The server's own group 1, a contact in two groups, one in none.
const char kPrivateBook[] = R"({
  "groups": [{"id": 1, "parent": 0, "name": "好友"}, {"id": 3, "parent": 1, "name": "同学"},
             {"id": 4, "parent": 0, "name": "家人"}],
  "contacts": [{"groups": [3, 4], "name": "小明", "email": "xm@qq.com", "updatetime": 1700000000},
               {"name": "无组", "email": "wz@qq.com", "updatetime": 1700000500},
               {"groups": [1], "name": "老友", "email": "ly@qq.com"}]})";

class Books {
public:
    Books() : m_folder(plat::MakeTempFolder(u"qnbooks-")) {
        plat::WriteFile(Shared16(), kSharedBook);
        plat::WriteFile(Private16(), kPrivateBook);
    }
    ~Books() { plat::DeleteTree(m_folder); }
    std::string Shared() const { return N(plat::JoinPath(m_folder, u"shared.json")); }
    std::string Private() const { return N(plat::JoinPath(m_folder, u"private.json")); }
    std::u16string Shared16() const { return plat::JoinPath(m_folder, u"shared.json"); }
    std::u16string Private16() const { return plat::JoinPath(m_folder, u"private.json"); }

private:
    std::u16string m_folder;
};

// Status lines as the progress window showed them, in order, once each.
class StatusLog : public CHeadlessSync::Observer {
public:
    Strings lines;
    void ProgressChanged(const CSyncProgress& progress, bool) override {
        std::string line = N(progress.StatusLine());
        if (!line.empty() && (lines.empty() || lines.back() != line)) lines.push_back(line);
    }
    bool Saw(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// One mailsim per server generation, for the whole suite.
class SyncChainTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        s_books = new Books;
        for (int type : {0, 1})
            s_sims[type] =
                new qntest::Mailsim({"--server-type", std::to_string(type), "--account",
                                     std::string(kAccount) + "=" + kPassword, "--shared",
                                     s_books->Shared(), "--private", s_books->Private()});
    }
    static void TearDownTestSuite() {
        for (auto*& sim : s_sims) {
            delete sim;
            sim = nullptr;
        }
        delete s_books;
        s_books = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(Sim().Ok());
        ASSERT_TRUE(Sim().SetFaults("{}"));
        Sim().WebRequests();
        plat::CreateDirectory(folder.Join(u"http"));
        plat::WritePrivateProfileString(u"common", u"cafile", U(Sim().CaFile()), Ini());
        windows.Attach(&sync);
        SetServerType(GetParam());
    }
    void TearDown() override {
        EXPECT_TRUE(CThread::WaitForWorkers(kChainLimitMs));
        plat::PumpWaitingMessages();
        SetServerType(0);
    }

    qntest::Mailsim& Sim() { return *s_sims[GetParam()]; }
    std::u16string Ini() const { return folder.Join(u"sysconfig.ini"); }
    std::u16string ServerIni() const { return folder.Join(plat::JoinPath(u"conf", u"server.ini")); }
    void SetServerPort(const char16_t* key, unsigned port) {
        plat::WritePrivateProfileString(u"SRVSET", key, plat::Format(u"%u", port), ServerIni());
    }
    void SetUpSignIn();
    // The account's row in login.db, its password opened.
    SavedLogin Saved() {
        CSavedLogins logins;
        logins.Load();
        const SavedLogin* row = logins.At(logins.Find(U(kAccount)));
        if (!row) return {};
        SavedLogin copy = *row;
        OpenStoredPassword(row->account, row->password, copy.password);
        return copy;
    }

    // The chain as the address book's synchronise command starts it.
    CHeadlessSync::Outcome Chain() {
        windows.SetLoginWindowOpen(false);  // a fresh one for each sign-in
        windows.SetLoginWindowOpen(true);
        sync.SetSignInValues({U(kAccount), U(kPassword), u"127.0.0.1",
                              plat::Format(u"%u", unsigned(Sim().Port("http")))});
        sync.SyncPersonal();
        return windows.Run(kChainLimitMs);
    }
    // The kinds of the web requests mailsim got since the last call.
    Strings Requests() {
        Strings kinds;
        for (const auto& r : Sim().WebRequests()) kinds.push_back(r["kind"].text);
        return kinds;
    }

    static Books* s_books;
    static qntest::Mailsim* s_sims[2];

    qntest::TestFolder folder;
    std::u16string db = synctest::MakeAccountDb(folder, U(kAccount));
    StatusLog status;
    CHeadlessSync windows{&status};
    CAddressSync sync{windows};
};

Books* SyncChainTest::s_books = nullptr;
qntest::Mailsim* SyncChainTest::s_sims[2] = {nullptr, nullptr};

class ConsoleView : public CSignInView {
public:
    void CloseServerSettings() override {}
    void EnableControls(bool) override {}
    void ShowStatus(std::u16string_view first, std::u16string_view) override {
        shown = N(std::u16string(first));
    }
    std::string shown;
};

// What the login window does: the sign-in check against mailsim's SMTP and
// POP3 servers, which hands over to the chain; the chain fills Address.db.
// The servers the sign-in check asks are mailsim's; the program folder has the
// templates a sign-in starts from.
void SyncChainTest::SetUpSignIn() {
    plat::CreateDirectory(folder.Join(u"conf"));
    // mailsim's own name for itself (TLS under Wine matches names, not addresses).
    const std::u16string host = U(Sim().Host());
    for (const char16_t* key : {u"SmtpHost", u"PopHost", u"MailHost"})
        plat::WritePrivateProfileString(u"SRVSET", key, host, ServerIni());
    SetServerPort(u"SmtpPort", Sim().Port("smtp"));
    SetServerPort(u"PopPort", Sim().Port("pop3s"));
    SetServerPort(u"MailPort", Sim().Port("http"));
    // The sign-in copies the program folder's template for the account.
    plat::DeleteFile(db);
    for (const char16_t* name : {u"Address.db", u"login.db"})
        ASSERT_TRUE(plat::CopyFile(synctest::TemplatePath(name), folder.Join(name), false));
}

TEST_P(SyncChainTest, ASignInFillsTheAddressBook) {
    SetUpSignIn();
    SetServerType(1 - GetParam());  // discovery finds the right one

    windows.SetLoginWindowOpen(true);
    ConsoleView view;
    CSignInCheck check(view, sync);
    ASSERT_EQ(check.Run({U(kAccount), U(kPassword), true, false}), kSignInStarted) << view.shown;
    EXPECT_EQ(windows.Run(kChainLimitMs), CHeadlessSync::kSignedIn);
    EXPECT_FALSE(windows.LoginWindowOpen());
    EXPECT_EQ(Requests(), (Strings{"personal", "check", "share"}));

    EXPECT_EQ(Rows(db, "SELECT id,parent_id,name,type,depth FROM contact_group_self ORDER BY id"),
              (Strings{"1|0|私有通讯录|0|0", "3|5|同学|1|2", "4|1|家人|1|1", "5|1|好友|1|1"}));
    EXPECT_EQ(
        Rows(db, "SELECT name,cg_id,email FROM contact_self ORDER BY name,cg_id"),
        (Strings{"小明|3|xm@qq.com", "小明|4|xm@qq.com", "无组|1|wz@qq.com", "老友|5|ly@qq.com"}));
    EXPECT_EQ(Rows(db, "SELECT id,parent_id,name,type,depth FROM contact_group_share ORDER BY id"),
              (Strings{"1|0|公司共享通讯录|4|0", "6|1|云帆科技|4|1", "8|6|研发部|4|2",
                       "1000000013|8|存储组|4|3"}));
    // The older server's second id space puts its contacts in one fixed group.
    const std::string li = GetParam() == 1 ? "李娜|1000000013|0" : "李娜|1000000000|0";
    EXPECT_EQ(Rows(db, "SELECT name,cg_id,sortid FROM contact_share ORDER BY id"),
              (Strings{"王伟|8|2", li, "钱七|1|0", "赵六|6|0", "赵六|8|0"}));
    EXPECT_EQ(Rows(db, "SELECT nm,vl FROM web_sync ORDER BY nm"),
              (Strings{"personaltime|1700000500", "sharetime|1717200000"}));
    EXPECT_EQ(ServerType(), GetParam());
    // That fixed group is in no tree: its contact is counted as left out.
    EXPECT_EQ(sync.RowsLeftOut(), GetParam() == 1 ? 0u : 1u);
}

// For the last account a POP3 server that cannot be reached does not stop the
// sign-in; the password it could not check is then saved only once the web
// service has accepted it.
TEST_P(SyncChainTest, AnUncheckedPasswordReplacesTheSavedOneOnlyOnceTheServiceAcceptsIt) {
    SetUpSignIn();
    windows.SetLoginWindowOpen(true);
    ConsoleView view;
    CSignInCheck check(view, sync);
    ASSERT_EQ(check.Run({U(kAccount), U(kPassword), true, true}), kSignInStarted) << view.shown;
    ASSERT_EQ(windows.Run(kChainLimitMs), CHeadlessSync::kSignedIn);
    ASSERT_EQ(Saved().password, U(kPassword));
    Requests();

    // Port 1: no test's listener can ever get it, as a port that was free a
    // moment ago can (the suites run side by side).
    SetServerPort(u"PopPort", 1u);
    windows.SetLoginWindowOpen(true);
    ASSERT_EQ(check.Run({U(kAccount), u"typo", true, false}), kSignInStarted) << view.shown;
    EXPECT_EQ(windows.Run(kChainLimitMs), CHeadlessSync::kFailed);
    EXPECT_EQ(Requests(), Strings{"personal"});
    // Told in a bubble and in the login window's status line.
    ASSERT_FALSE(windows.BubbleTips().empty());
    EXPECT_EQ(windows.LoginStatus(), windows.BubbleTips().back());
    SavedLogin kept = Saved();
    EXPECT_EQ(kept.password, U(kPassword));
    EXPECT_EQ(kept.autoLogin, 1);
    EXPECT_FALSE(sync.LoginWaitsForAcceptance());

    // The right password, still without POP3: recorded after the first reply.
    windows.SetLoginWindowOpen(true);
    ASSERT_EQ(check.Run({U(kAccount), U(kPassword), false, false}), kSignInStarted);
    EXPECT_TRUE(sync.LoginWaitsForAcceptance());
    EXPECT_EQ(Saved().autoLogin, 1);
    EXPECT_EQ(windows.Run(kChainLimitMs), CHeadlessSync::kSignedIn);
    SavedLogin updated = Saved();
    EXPECT_EQ(updated.password, U(kPassword));
    EXPECT_EQ(updated.rememberPwd, 0);
    EXPECT_EQ(updated.autoLogin, 0);
}

TEST_P(SyncChainTest, TheCheckNamesTheServersPathAndType) {
    ASSERT_EQ(Chain(), CHeadlessSync::kSignedIn);
    auto requests = Sim().WebRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["path"].text, "/api/mailbox/getAddresses");
    EXPECT_EQ(requests[1]["path"].text,
              GetParam() == 1 ? "/api/mailbox/getSyncFlag" : "/api/post/getSyncFlag");
    const std::string& check = requests[1]["body"].text;
    EXPECT_NE(check.find("&ts=0"), std::string::npos);
    EXPECT_EQ(check.find("&type=") != std::string::npos, GetParam() == 1);
    EXPECT_EQ(requests[2]["path"].text, "/api/mailbox/getAddresses");
    EXPECT_TRUE(status.Saw("正在同步共享通讯录..."));
    EXPECT_FALSE(plat::IsWindowVisible(windows.ProgressWindow().Handle()));

    // Next time the stamp is known: the shared book has not changed.
    ASSERT_EQ(Chain(), CHeadlessSync::kSignedIn);
    requests = Sim().WebRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1]["body"].text.find("&ts=1717200000"), std::string::npos);
    EXPECT_TRUE(status.Saw("共享通讯录无需更新"));
}

TEST_P(SyncChainTest, OutcomesOfEachStep) {
    struct Case {
        const char* faults;
        CHeadlessSync::Outcome outcome;
        Strings requests;
        const char* tip;     // "" for none
        const char* status;  // a status line the window showed, or ""
        const char* sharetime;
    } cases[] = {
        // The private book unreadable: the chain goes on.
        {R"({"body": "not json", "on": ["personal"]})",
         CHeadlessSync::kSignedIn,
         {"personal", "check", "share"},
         "",
         "",
         "1717200000"},
        {R"({"ret": 9, "msg": "账号已停用", "on": ["personal"]})",
         CHeadlessSync::kFailed,
         {"personal"},
         "账号已停用",
         "",
         "0"},
        {R"({"drop": true, "on": ["personal"]})",
         CHeadlessSync::kFailed,
         {"personal", "personal"},
         "打开URL失败！",
         "",
         "0"},
        // A check that fails still downloads the shared book, with no stamp.
        {R"({"drop": true, "on": ["check"]})",
         CHeadlessSync::kSignedIn,
         {"personal", "check", "check", "share"},
         "",
         "检测共享通讯录失败",
         "0"},
        {R"({"ret": 5, "msg": "x", "on": ["check"]})",
         CHeadlessSync::kSignedIn,
         {"personal", "check", "share"},
         "",
         "",
         "0"},
        {R"({"body": "<html></html>", "on": ["check"]})",
         CHeadlessSync::kFailed,
         {"personal", "check"},
         "json 解析错误",
         "",
         "0"},
        {R"({"ret": 3, "msg": "无此帐号", "on": ["share"]})",
         CHeadlessSync::kFailed,
         {"personal", "check", "share"},
         "无此帐号",
         "",
         "0"},
        {R"({"status": 500, "on": ["share"]})",
         CHeadlessSync::kFailed,
         {"personal", "check", "share", "share"},
         "打开URL失败！",
         "",
         "0"},
        {R"({"body": "garbage", "on": ["share"]})",
         CHeadlessSync::kFailed,
         {"personal", "check", "share"},
         "json 解析错误",
         "",
         "0"},
        // Replies that carry no book fail with their reason; the stamp stays.
        {R"({"body": "{\"ret\":0,\"data\":{\"groups\":null,\"addresses\":null}}",)"
         R"( "on": ["share"]})",
         CHeadlessSync::kFailed,
         {"personal", "check", "share"},
         "服务器返回的通讯录格式错误（groups），请稍后重新同步！",
         "",
         "0"},
        {R"({"body": "{\"ret\":0,\"data\":[]}", "on": ["personal"]})",
         CHeadlessSync::kFailed,
         {"personal"},
         "服务器返回的通讯录格式错误（data），请稍后重新同步！",
         "",
         "0"},
        {R"({"unbalanced": true, "on": ["share"]})",
         CHeadlessSync::kFailed,
         {"personal", "check", "share"},
         "服务器返回的数据不完整，请稍后重新同步！",
         "",
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        synctest::ExecSql(db, "UPDATE web_sync SET vl=0");
        windows.ProgressWindow().SetShareStamp(0);
        ASSERT_TRUE(Sim().SetFaults(c.faults));
        const size_t tips = windows.BubbleTips().size();
        EXPECT_EQ(Chain(), c.outcome);
        EXPECT_EQ(Requests(), c.requests);
        if (*c.tip) {
            ASSERT_EQ(windows.BubbleTips().size(), tips + 1);
            EXPECT_EQ(N(windows.BubbleTips().back()), c.tip);
            EXPECT_EQ(windows.LoginEnableCount(), 1) << "the login window can be used again";
        } else {
            // The older server's second id space files 李娜 in a group the
            // book does not have: the user is told once the shared book is in.
            const size_t told = GetParam() == 0 && c.outcome == CHeadlessSync::kSignedIn ? 1 : 0;
            EXPECT_EQ(windows.BubbleTips().size(), tips + told);
            EXPECT_FALSE(windows.LoginWindowOpen());
        }
        if (*c.status) {
            EXPECT_TRUE(status.Saw(c.status));
        }
        EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), Strings{c.sharetime});
    }
}

TEST_P(SyncChainTest, ACancelStopsTheChainSilently) {
    windows.SetLoginWindowOpen(true);
    sync.SetSignInValues({U(kAccount), U(kPassword), u"127.0.0.1",
                          plat::Format(u"%u", unsigned(Sim().Port("http")))});
    sync.SyncPersonal();
    windows.ProgressWindow().Cancel(windows.LoginWindow());
    EXPECT_EQ(windows.Run(kChainLimitMs), CHeadlessSync::kStopped);
    EXPECT_EQ(windows.Events(), std::vector<plat::LPARAM>{});
    EXPECT_EQ(windows.LoginEnableCount(), 1);
    EXPECT_TRUE(windows.LoginWindowOpen());
    // The download was not stored, and its reply went all the same.
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM contact_self"), Strings{"0"});
    EXPECT_EQ(plat::ListDirectory(folder.Join(u"http")).size(), 0u);
}

TEST_P(SyncChainTest, DelfileZeroKeepsEveryReply) {
    plat::WritePrivateProfileString(u"common", u"delfile", u"0", Ini());
    ASSERT_EQ(Chain(), CHeadlessSync::kSignedIn);
    auto files = plat::ListDirectory(folder.Join(u"http"));
    EXPECT_EQ(files.size(), 3u);
    for (const auto& f : files) EXPECT_EQ(f.substr(0, 6), u"httpg_");
}

// A book that was not stored fails the chain: the user is told, the stamp
// stays, and the next sync asks for the shared book again.
TEST_P(SyncChainTest, ABookNotStoredFailsTheChainAndKeepsTheStamp) {
    synctest::ExecSql(db, "UPDATE web_sync SET vl=7 WHERE nm='sharetime'");
    const Strings groups = Rows(db, "SELECT * FROM contact_group_share");
    // Braces that balance around square brackets that do not.
    ASSERT_TRUE(Sim().SetFaults(
        R"({"body": "{\"ret\":0,\"data\":{\"groups\":[[[{\"group_id\":5,\"parent_group_id\":0,)"
        R"(\"name\":\"A\"}],\"addresses\":[{\"name\":\"x\",\"dep\":5}]}}", "on": ["share"]})"));
    EXPECT_EQ(Chain(), CHeadlessSync::kFailed);
    ASSERT_FALSE(windows.BubbleTips().empty());
    EXPECT_EQ(N(windows.BubbleTips().back()), "json 解析错误");
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), Strings{"7"});
    EXPECT_EQ(Rows(db, "SELECT * FROM contact_group_share"), groups);
    ASSERT_TRUE(Sim().SetFaults("{}"));

    // The account's folder on a disk that is full, then on one that refuses
    // every write.
    qntest::SmallDisk disk(std::u16string(plat::FolderOf(db)), 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_TRUE(plat::CopyFile(synctest::TemplatePath(u"Address.db"), db, false));
    synctest::ExecSql(db, "UPDATE web_sync SET vl=7 WHERE nm='sharetime'");
    ASSERT_TRUE(disk.Fill());
    EXPECT_EQ(Chain(), CHeadlessSync::kFailed);
    EXPECT_EQ(N(windows.BubbleTips().back()), "磁盘空间不足，无法完成操作！");
    disk.Unfill();
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(Chain(), CHeadlessSync::kFailed);
    EXPECT_EQ(N(windows.BubbleTips().back()), "通讯录保存失败，请稍后重新同步");
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), Strings{"7"});
    EXPECT_EQ(plat::ListDirectory(folder.Join(u"http")).size(), 0u) << "no reply is left";
}

INSTANTIATE_TEST_SUITE_P(ServerTypes, SyncChainTest, ::testing::Values(0, 1),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

}  // namespace
