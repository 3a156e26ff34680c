// The three callbacks on calls made by hand: what they post, log, store and
// delete for each outcome of a transfer.
#include <gtest/gtest.h>

#include "support/SmallDisk.h"
#include "support/SyncTestSupport.h"
#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/AddressBookSync/ReplyReadAhead.h"
#include "monitor/AddressBookSync/SyncResult.h"
#include "monitor/AddressBookSync/WebCall.h"
#include "monitor/Contracts/MessageText.h"
#include "monitor/Files/FileCook.h"
#include "monitor/Mail/MailboxMatch.h"
#include "platform/Profile.h"

using synctest::N;
using synctest::Rows;
using synctest::U;
using Strings = std::vector<std::string>;

namespace {

// Takes the chain's messages and frees their texts, as the real receivers do.
// WM_AB_SYNCEVENT and WM_AB_PROGRESS share a number: each window knows which
// it takes.
class Receiver : public plat::Window {
public:
    explicit Receiver(bool progress) : m_progress(progress) {
        CreateEx(0, u"QnTestReceiver", u"", plat::WS_POPUP, 0, 0, 0, 0, nullptr);
    }
    // "event value" or "event text" per sync event, "status text" per status line.
    Strings got;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (m_progress && message == WM_AB_PROGRESS && wParam == kProgressText) {
            const auto text = TakeOwnedText(uintptr_t(lParam));
            got.push_back("status " + N(*text));
        } else if (m_progress) {
            return Window::WindowProc(message, wParam, lParam);
        } else if (message == WM_AB_SYNCEVENT && lParam == EVENT_ERROR) {
            const auto text = TakeOwnedText(wParam);
            got.push_back("4 " + (text ? N(*text) : std::string("null")));
        } else if (message == WM_AB_SYNCEVENT) {
            got.push_back(std::to_string(lParam) + " " + std::to_string(wParam));
        } else {
            return Window::WindowProc(message, wParam, lParam);
        }
        return 0;
    }

private:
    bool m_progress;
};

class SyncCallbacksTest : public ::testing::Test {
protected:
    void TearDown() override { SetServerType(0); }

    // A call as the chain makes it, ended as given: a reply file with `reply`
    // (none for nullptr) and the error id.
    std::unique_ptr<CWebCall> Call(const char* reply, int errorId = 0) {
        auto call = std::make_unique<CWebCall>();
        call->m_notifyWnd = progress.Handle();
        call->m_webData = std::make_unique<CWebData>();
        if (reply) {
            plat::WriteFile(replyPath, reply);
            call->m_webData->m_content = replyPath;
        }
        auto context = std::make_shared<CSyncContext>();
        context->notifyWnd = monitor.Handle();
        context->dbPath = db;
        context->account = u"wang@corp.cn";
        call->m_context = context;
        call->m_errorId = errorId;
        if (errorId) call->m_errorMessage = WebCallErrorText(errorId);
        call->m_result = errorId == 0;
        return call;
    }
    Strings Got() {
        plat::PumpWaitingMessages();
        Strings all = monitor.got;
        all.insert(all.end(), progress.got.begin(), progress.got.end());
        monitor.got.clear();
        progress.got.clear();
        return all;
    }
    bool ReplyKept() const { return plat::FileExists(replyPath); }
    bool Logged(const std::string& text) const {
        return folder.LogUtf8().find(text) != std::string::npos;
    }

    qntest::TestFolder folder;
    std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
    std::u16string replyPath = folder.Join(u"httpg_1");
    Receiver monitor{false}, progress{true};
};

TEST_F(SyncCallbacksTest, CheckOutcomes) {
    struct Case {
        const char* reply;
        int errorId;
        Strings expected;
        const char* log;
    } cases[] = {
        {R"({"ret":0,"msg":"","data":{"ret_code":1,"ret_ts":"1717200000"}})",
         0,
         {"1 1717200000"},
         "CallBackSyncCheck EVENT_CHECKB\r\n"},
        {R"({"ret":0,"data":{"ret_code":0,"ret_ts":5}})",
         0,
         {"2 0", "status 共享通讯录无需更新"},
         "sharetime is old - time:5\r\n"},
        {R"({"ret":3,"msg":"no such account","data":{}})",
         0,
         {"1 0"},
         "errorno:3  errormsg:no such account\r\n"},
        {"", 4, {"1 0", "status 检测共享通讯录失败"}, "CallBackSyncCheck 检测共享通讯录失败\r\n"},
        {"<html>", 0, {"4 json 解析错误"}, "CallBackSyncCheck exception\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        auto call = Call(c.reply, c.errorId);
        CallBackSyncCheck(call.get());
        EXPECT_EQ(Got(), c.expected);
        EXPECT_TRUE(Logged(std::string(c.log).substr(0, std::string(c.log).size() - 2)));
        EXPECT_FALSE(ReplyKept());
        EXPECT_FALSE(call->m_webData) << "the callback frees the web data";
        EXPECT_FALSE(call->m_context);
    }
}

TEST_F(SyncCallbacksTest, ACheckCancelledOnTheWayPostsNothing) {
    auto call = Call(R"({"ret":0,"data":{"ret_code":1,"ret_ts":"7"}})");
    call->CancelFlag()->Set();
    CallBackSyncCheck(call.get());
    EXPECT_EQ(Got(), Strings{});
    EXPECT_TRUE(Logged("CallBackSyncCheck sync cancel"));

    call = Call(R"({"ret":0,"data":{"ret_code":1,"ret_ts":"7"}})");
    call->m_cancelled = true;
    CallBackSyncCheck(call.get());
    EXPECT_EQ(Got(), Strings{});
    EXPECT_FALSE(ReplyKept()) << "the check's reply goes under delfile even when cancelled";
}

TEST_F(SyncCallbacksTest, NoReplyFileStopsTheChainSilently) {
    for (auto callback : {CallBackSyncCheck, CallBackSyncShare, CallBackSyncPersonal}) {
        auto call = Call(nullptr);
        callback(call.get());
        call = Call(nullptr);
        call->m_webData->m_content = folder.Join(u"missing");
        callback(call.get());
        EXPECT_EQ(Got(), Strings{});
    }
    EXPECT_TRUE(Logged("file open: " + N(folder.Join(u"missing"))));
    EXPECT_TRUE(Logged(" void CallBackSyncShare webData->m_content.IsEmpty()"));
    CallBackSyncCheck(nullptr);
    CallBackSyncShare(nullptr);
    EXPECT_TRUE(Logged("void CallBackSyncShare(CWebCall *t_webCall) t_webCall == NULL \r\n"));
    EXPECT_TRUE(Logged("t_webCall == NULL\r\n"));
}

TEST_F(SyncCallbacksTest, SharedDownloadOutcomes) {
    SetServerType(1);
    auto call = Call(R"(xx){"ret":0,"msg":"","data":{"addresses":[{"name":"王伟","dep":"3"}]}}yy)");
    CallBackSyncShare(call.get());
    EXPECT_EQ(Got(), Strings{"2 0"});
    EXPECT_EQ(Rows(db, "SELECT name,cg_id FROM contact_share"), Strings{"王伟|4"});
    EXPECT_FALSE(ReplyKept());
    EXPECT_TRUE(Logged("CallBackSyncShare EVENT_SHARE"));

    // Failures remove the reply too: a partial one may be what fills the disk.
    struct Case {
        const char* reply;
        int errorId;
        const char* expected;
        const char* log;
    } failures[] = {
        {R"({"ret":7,"msg":"签名错误","data":{}})", 0, "4 签名错误",
         "nIsAuto:0  errorno:7   errormsg:签名错误"},
        // A refusal without a text of its own still names itself.
        {R"({"ret":7,"data":{}})", 0, "4 服务器返回错误（7），请稍后重新同步！",
         "nIsAuto:0  errorno:7   errormsg:\r\n"},
        {"", 4, "4 打开URL失败！", "nIsAuto:0  m_errorId:4   打开URL失败！"},
        {"no json here", 0, "4 json 解析错误", "CallBackSyncShare exception"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.reply);
        call = Call(c.reply, c.errorId);
        CallBackSyncShare(call.get());
        EXPECT_EQ(Got(), Strings{c.expected});
        EXPECT_TRUE(Logged(c.log));
        EXPECT_FALSE(ReplyKept());
    }
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"王伟"});
}

// The shared book and its stamp change together, in the callback that stores
// the book: nothing is left for a later step that a kill could prevent.
TEST_F(SyncCallbacksTest, TheSharedBookAndItsStampAreStoredTogether) {
    synctest::ExecSql(db, "UPDATE web_sync SET vl=1700000000 WHERE nm='sharetime'");
    auto call = Call(R"({"ret":0,"msg":"","data":{"addresses":[{"name":"new"}]}})");
    std::static_pointer_cast<CSyncContext>(call->m_context)->shareStamp = 1717200123;
    CallBackSyncShare(call.get());
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"new"});
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), Strings{"1717200123"});
    EXPECT_EQ(Got(), Strings{"2 0"});

    // A reply without a book to store keeps the old stamp too.
    call = Call(R"({"ret":0,"msg":"","data":"none"})");
    std::static_pointer_cast<CSyncContext>(call->m_context)->shareStamp = 1717300000;
    CallBackSyncShare(call.get());
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), Strings{"1717200123"});
    // Told as a failure (taken here, so that its posted text is not left behind).
    const Strings told = Got();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().substr(0, 2), "4 ");
}

// A reply that carries no book is a failure with its reason: storing nothing
// and going on would move the shared stamp, and the next sync would not
// fetch the book again.
TEST_F(SyncCallbacksTest, AReplyWithoutABookFailsAndKeepsTheBookAndItsStamp) {
    auto call = Call(R"({"ret":0,"data":{"groups":[{"group_id":5,"name":"G"}],)"
                     R"("addresses":[{"name":"old","dep":5}]}})");
    std::static_pointer_cast<CSyncContext>(call->m_context)->shareStamp = 1717200123;
    CallBackSyncShare(call.get());
    ASSERT_EQ(Got(), Strings{"2 0"});
    call = Call(R"({"ret":0,"data":{"addresses":[{"name":"mine","groupIds":[5]}]}})");
    CallBackSyncPersonal(call.get());
    ASSERT_EQ(Got(), Strings{"3 0"});

    struct Case {
        const char* data;
        const char* fault;
    } kCases[] = {
        {R"("none")", "data"},
        {"[]", "data"},
        {"null", "data"},
        {"{}", "data"},
        {R"({"groups":null,"addresses":null})", "groups"},
        {R"({"groups":[],"addresses":null})", "addresses"},
        {R"({"groups":"[]","addresses":[]})", "groups"},
        {R"({"addresses":{"name":"x"}})", "addresses"},
        {R"({"addresses":7})", "addresses"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        const std::string reply = std::string(R"({"ret":0,"msg":"","data":)") + c.data + "}";
        const std::string expected =
            std::string("4 服务器返回的通讯录格式错误（") + c.fault + "），请稍后重新同步！";
        call = Call(reply.c_str());
        std::static_pointer_cast<CSyncContext>(call->m_context)->shareStamp = 1717300000;
        CallBackSyncShare(call.get());
        EXPECT_EQ(Got(), Strings{expected});
        call = Call(reply.c_str());
        CallBackSyncPersonal(call.get());
        EXPECT_EQ(Got(), Strings{expected});
    }
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), Strings{"1717200123"});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"old"});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_group_share WHERE id > 1"), Strings{"G"});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_self"), Strings{"mine"});
    EXPECT_TRUE(Logged("reply holds no address book: groups"));
}

// Rows the tables refuse, and contacts of no group in the book, are counted
// with the event that ends the download, for the user to hear of.
TEST_F(SyncCallbacksTest, RowsLeftOutGoWithTheEvent) {
    auto call =
        Call(R"({"ret":0,"data":{"groups":[)"
             R"({"group_id":5,"parent_group_id":0,"name":"A"},)"
             R"({"group_id":5,"parent_group_id":0,"name":"A again"},)"
             R"({"group_id":1000000000,"name":"second space"}],)"
             R"("addresses":[{"name":"in A","groupIds":[5]},{"name":"lost","groupIds":[9]}]}})");
    CallBackSyncPersonal(call.get());
    // The duplicate and the group of the second id space are not stored;
    // "lost" is stored in a group the book does not have.
    EXPECT_EQ(Got(), Strings{"3 3"});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_group_self WHERE id > 1"), Strings{"A"});
    EXPECT_TRUE(Logged("contact_self: 2 rows not stored, 1 contacts in no group"));

    call = Call(R"({"ret":0,"data":{"groups":[{"group_id":2,"parent_group_id":0,"name":"B"}],)"
                R"("addresses":[{"name":"b","dep":2}]}})");
    CallBackSyncShare(call.get());
    EXPECT_EQ(Got(), Strings{"2 0"});
}

TEST_F(SyncCallbacksTest, CancelBeforeAndDuringADownload) {
    const char reply[] = R"({"ret":0,"data":{"addresses":[{"name":"new"}]}})";
    auto call = Call(reply);
    call->m_cancelled = true;
    CallBackSyncShare(call.get());
    EXPECT_EQ(Got(), Strings{});
    EXPECT_FALSE(ReplyKept());
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{});

    call = Call(reply);
    call->CancelFlag()->Set();
    CallBackSyncShare(call.get());
    EXPECT_EQ(Got(), Strings{});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"new"});
    EXPECT_TRUE(Logged("CallBackSyncShare sync cancel"));

    call = Call(reply);
    std::static_pointer_cast<CSyncContext>(call->m_context)->dbPath.clear();
    CallBackSyncPersonal(call.get());
    EXPECT_EQ(Got(), Strings{});
}

TEST_F(SyncCallbacksTest, ABookCallbackStoresTheReplyReadAhead) {
    SetServerType(1);
    struct Case {
        WebCallCallback callback;
        const char* ahead;  // the file when the reading started
        const char* later;  // the file when the callback ran
        const char* table;
        Strings rows;
        Strings posted;
    } cases[] = {
        {CallBackSyncShare, R"(xx){"ret":0,"data":{"addresses":[{"name":"先","dep":"3"}]}}yy)",
         R"(xx){"ret":0,"data":{"addresses":[{"name":"先","dep":"3"}]}}yy)", "contact_share",
         {"先"}, {"2 0"}},
        // The books are read from the file again as they are stored: a file
        // that changed in between is no reply, and the previous book stays.
        {CallBackSyncShare, R"({"ret":0,"data":{"addresses":[{"name":"先","dep":"3"}]}})",
         R"({"ret":0,"data":{"addresses":[{"name":"后","dep":"3"}]}})", "contact_share",
         {"先"}, {"4 json 解析错误"}},
        {CallBackSyncPersonal, R"({"ret":0,"data":{"addresses":[{"name":"先"}]}})",
         R"({"ret":0,"data":{"addresses":[{"name":"后"}]}})", "contact_self", {}, {"3 0"}},
        // What the reading threw is what the callback's own reading would throw.
        {CallBackSyncShare, "no json here", R"({"ret":0,"data":{"addresses":[{"name":"后"}]}})",
         "contact_share", {"先"}, {"4 json 解析错误"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        auto call = Call(c.ahead);
        call->m_callback = c.callback;
        call->m_replyWork = ReadBookReplyAhead(*call, replyPath);
        auto* ahead = dynamic_cast<CReplyReadAhead*>(call->m_replyWork.get());
        ASSERT_NE(ahead, nullptr);
        ahead->Wait();
        // The reading already made decides whether the reply is taken.
        plat::WriteFile(replyPath, c.later);
        c.callback(call.get());
        EXPECT_EQ(Got(), c.posted);
        EXPECT_EQ(Rows(db, std::string("SELECT name FROM ") + c.table), c.rows);
        EXPECT_FALSE(ReplyKept());
    }

    // The check's reply is small and read by its callback alone; a cancelled
    // sync stores nothing.
    auto check = Call(R"({"ret":0,"data":{"ret_code":1,"ret_ts":"5"}})");
    check->m_callback = CallBackSyncCheck;
    EXPECT_EQ(ReadBookReplyAhead(*check, replyPath), nullptr);
    auto cancelled = Call(R"({"ret":0,"data":{"addresses":[]}})");
    cancelled->m_callback = CallBackSyncShare;
    cancelled->CancelFlag()->Set();
    EXPECT_EQ(ReadBookReplyAhead(*cancelled, replyPath), nullptr);
}

TEST_F(SyncCallbacksTest, PrivateDownloadGoesOnToTheCheckUnlessTheServerRefused) {
    auto call = Call(R"({"ret":0,"data":{"addresses":[{"name":"a","groupIds":[5]}]}})");
    CallBackSyncPersonal(call.get());
    EXPECT_EQ(Got(), Strings{"3 0"});
    EXPECT_EQ(Rows(db, "SELECT name,cg_id FROM contact_self"), Strings{"a|5"});

    // Noise that the shared book's reading would cut makes this one unreadable.
    call = Call(R"(abc{"ret":0,"data":{"addresses":[]}}abc)");
    CallBackSyncPersonal(call.get());
    EXPECT_EQ(Got(), Strings{"3 0"});
    EXPECT_TRUE(Logged("CallBackSyncPersonal exception"));
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_self"), Strings{"a"});

    call = Call(R"({"ret":2,"msg":"bad checksum"})");
    CallBackSyncPersonal(call.get());
    EXPECT_EQ(Got(), Strings{"4 bad checksum"});
    EXPECT_TRUE(Logged(" nIAuto:0  errorno:2  errormsg:bad checksum"));

    call = Call("", 6);
    CallBackSyncPersonal(call.get());
    EXPECT_EQ(Got(), Strings{"4 写入文件失败！"});
    EXPECT_TRUE(Logged(" nIAuto:0  m_errorId:6   写入文件失败！"));

    // An unbalanced reply fails with the message of no error: the user is
    // told of the failure instead.
    call = Call("", 1);
    call->m_errorMessage = WebCallErrorText(0);
    CallBackSyncPersonal(call.get());
    EXPECT_EQ(Got(), Strings{"4 未定义的错误！"});
    EXPECT_TRUE(Logged(" nIAuto:0  m_errorId:1   没有错误！"));
}

TEST_F(SyncCallbacksTest, DelfileZeroKeepsTheReplies) {
    plat::WritePrivateProfileString(u"common", u"delfile", u"0", folder.Join(u"sysconfig.ini"));
    auto call = Call(R"({"ret":0,"data":{"ret_code":0,"ret_ts":1}})");
    CallBackSyncCheck(call.get());
    EXPECT_TRUE(ReplyKept());
    call = Call(R"({"ret":0,"data":{}})");
    CallBackSyncShare(call.get());
    EXPECT_TRUE(ReplyKept());
    Got();
}

// A book that was not stored ends the chain with an error the user can read,
// and the reply goes; the previous book stays.
TEST_F(SyncCallbacksTest, ABookThatWasNotStoredIsAFailure) {
    auto call = Call(R"({"ret":0,"data":{"addresses":[{"name":"old"}]}})");
    CallBackSyncShare(call.get());
    ASSERT_EQ(Got(), Strings{"2 0"});

    const char hidden[] = "{\"ret\":0,\"data\":{\"addresses\":[{\"name\":\"a\"},{\"na";
    struct Case {
        const char* name;
        std::string reply;
        const char* expected;
    } cases[] = {
        // Braces that balance around brackets that do not.
        {"brackets",
         R"({"ret":0,"data":{"groups":[[[{"group_id":5,"parent_group_id":0,"name":"A"}],)"
         R"("addresses":[{"name":"x","dep":5}]}})",
         "4 json 解析错误"},
        {"nul", std::string(hidden) + '\0' + R"(me":"b"}]}})", "4 json 解析错误"},
        {"cut string", R"({"ret":0,"data":{"addresses":[{"name":"a"},{"name":"b)", "4 json 解析错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        call = Call(c.reply.c_str());
        plat::WriteFile(replyPath, c.reply);
        CallBackSyncShare(call.get());
        EXPECT_EQ(Got(), Strings{c.expected});
        EXPECT_FALSE(ReplyKept());
        call = Call(c.reply.c_str());
        plat::WriteFile(replyPath, c.reply);
        CallBackSyncPersonal(call.get());
        EXPECT_EQ(Got(), Strings{"3 0"}) << "the private book's chain goes on to the check";
    }
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"old"});
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM contact_group_share"), Strings{"0"});

    // The account's folder is gone: nothing can be stored.
    ASSERT_TRUE(plat::DeleteTree(std::u16string(plat::FolderOf(db))));
    for (auto callback : {CallBackSyncShare, CallBackSyncPersonal}) {
        call = Call(R"({"ret":0,"data":{"addresses":[{"name":"new"}]}})");
        callback(call.get());
        EXPECT_EQ(Got(), Strings{"4 通讯录保存失败，请稍后重新同步"});
        EXPECT_FALSE(ReplyKept());
    }
    EXPECT_TRUE(Logged("address book not stored"));
}

TEST(SyncReply, ReadsUpToANulAcrossChunksAndCutsToTheBraces) {
    qntest::TestFolder folder;
    const std::u16string path = folder.Join(u"reply");
    // Multi-byte characters across the reader's 1 MiB chunks.
    std::string big = R"({"ret":0,"msg":")";
    while (big.size() < (3u << 20)) big += "王伟a";
    big += R"(","data":{}})";
    plat::WriteFile(path, big);
    SyncReply reply;
    ASSERT_TRUE(ReadSyncReply(path, false, reply));
    EXPECT_TRUE(reply.msg == U(big.substr(16, big.size() - 16 - 12)));

    plat::WriteFile(path, std::string(R"({"ret":5,"msg":"x"})") + '\0' + "garbage");
    reply = SyncReply();
    ASSERT_TRUE(ReadSyncReply(path, false, reply));
    EXPECT_EQ(reply.ret, 5);

    plat::WriteFile(path, R"(>>{"ret":6}<<)");
    reply = SyncReply();
    ASSERT_TRUE(ReadSyncReply(path, true, reply));
    EXPECT_EQ(reply.ret, 6);
    EXPECT_THROW(ReadSyncReply(path, false, reply), std::invalid_argument);
    plat::WriteFile(path, R"({"ret":6)");
    EXPECT_THROW(ReadSyncReply(path, true, reply), std::invalid_argument);
    plat::WriteFile(path, "");
    EXPECT_THROW(ReadSyncReply(path, true, reply), std::invalid_argument);
    EXPECT_FALSE(ReadSyncReply(folder.Join(u"none"), true, reply));
}

}  // namespace

// A drive without room for what a reply brings keeps the previous book: the
// store is not begun, and the user learns why.
TEST_F(SyncCallbacksTest, ABookIsNotBegunWithoutRoomForIt) {
    auto call = Call(R"({"ret":0,"data":{"addresses":[{"name":"old"}]}})");
    CallBackSyncShare(call.get());
    ASSERT_EQ(Got(), Strings{"2 0"});

    qntest::SmallDisk disk(folder.Join(u"small"), size_t(1) << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    const std::u16string stored = db;
    db = plat::JoinPath(folder.Join(u"small"), u"Address.db");
    ASSERT_TRUE(plat::CopyFile(stored, db, false));
    // A reply larger than the room left, on another drive, though its rows
    // would fit: the members the book does not keep make it large.
    std::string reply = R"({"ret":0,"data":{"addresses":[)";
    for (int i = 0; i < 10; ++i)
        reply += std::string(i ? "," : "") + R"({"name":"new)" + std::to_string(i) +
                 R"(","id":")" + std::string(200000, '7') + "\"}";
    reply += "]}}";
    call = Call(reply.c_str());
    CallBackSyncShare(call.get());
    EXPECT_EQ(Got(), Strings{"4 " + synctest::N(kDiskFullNotice)});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"old"});
    EXPECT_FALSE(ReplyKept());
}
