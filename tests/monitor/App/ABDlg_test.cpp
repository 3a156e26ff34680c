// The start-up: data folders, the monitor window's run and end, one instance
// per session, the updater swap, the crash dump with the reporter's start,
// and the program itself as a process (second start, another session, SIGTERM).
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "monitor/App/ABDlg.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/CrashHandler.h"
#include "platform/ProcessStart.h"
#include "platform/Sync.h"
#include "platform/Time.h"
#include "platform/UserStateFolder.h"
#include "platform/draw/Gdi.h"
#include "platform/window/WindowDefs.h"
#include "support/MonitorTestSupport.h"

using namespace plat;
using qntest::MonitorTest;

namespace {

class ABDlgTest : public MonitorTest {
protected:
    ABDlgTest() : MonitorTest(false) {
        // Named objects of our own, so that other programs of this user do not count.
        SetNamedObjects(Utf16ToUtf8(folder.Join(u"objects")).c_str());
    }
    ~ABDlgTest() override { SetNamedObjects(""); }

    static void SetNamedObjects(const char* folder) {
#ifdef _WIN32
        _putenv_s("QN_NAMED_OBJECTS", folder);  // an empty value removes it
#else
        if (*folder)
            setenv("QN_NAMED_OBJECTS", folder, 1);
        else
            unsetenv("QN_NAMED_OBJECTS");
#endif
    }

    std::unique_ptr<CABDlgApp> App() {
        auto app = std::make_unique<CABDlgApp>(Factories());
        app->SetProgramFolder(folder.Path());
        return app;
    }
    // Runs the monitor; `step` runs once the monitor waits for input, then the
    // monitor is told to quit.
    int RunWith(CABDlgApp& app, std::function<void()> step) {
        bool done = false;
        SetIdleHook([&] {
            if (done) return false;
            done = true;
            if (step) step();
            PostMessage(app.MonitorWindow(), WM_AB_QUIT);
            return true;
        });
        return app.Run();
    }
    bool Exists(const char16_t* name) const { return DirectoryExists(folder.Join(name)); }
};

TEST_F(ABDlgTest, MakesTheDataFoldersRunsTheMonitorWindowAndEndsOnQuit) {
    auto app = App();
    bool seen = false;
    EXPECT_EQ(RunWith(*app,
                      [&] {
                          seen = true;
                          EXPECT_TRUE(Exists(u"http") && Exists(u"account") && Exists(u"temp"));
                          EXPECT_EQ(FindWindow(nullptr, u"AB_NULLDLG"), app->MonitorWindow());
                          EXPECT_NE(app->MonitorWindow(), nullptr);
                      }),
              0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(app->MonitorWindow(), nullptr);
    EXPECT_EQ(FindWindow(nullptr, u"AB_NULLDLG"), nullptr);
    EXPECT_EQ(LogCount("ServiceProc:"), 1u);
    EXPECT_EQ(LogCount("ABMonitor ServiceProc Exit"), 1u);

    // A folder deleted between runs is there again after the next start, and
    // the second run in this process starts as the first did.
    ASSERT_TRUE(DeleteTree(folder.Join(u"account")));
    EXPECT_EQ(RunWith(*app, [&] { EXPECT_TRUE(Exists(u"account")); }), 0);
    EXPECT_EQ(LogCount("ServiceProc:"), 2u);
    EXPECT_EQ(SharedFont(5), Font(u"Arial", 15, FW_SEMIBOLD));
}

// The program's own windows: the login window opens after one and a half
// seconds and goes with the monitor.
TEST_F(ABDlgTest, TheProgramsOwnLoginWindowOpensAndClosesWithTheMonitor) {
    const std::u16string installed = Utf8ToUtf16(QN_PROGRAM_DIR);
    for (const char16_t* file : {u"login.db", u"Address.db", u"sysconfig.ini"})
        CopyFile(JoinPath(installed, file), folder.Join(file), false);
    qntest::CopyFolderFiles(JoinPath(installed, u"conf"), folder.Join(u"conf"));
    CABDlgApp app;
    app.SetProgramFolder(folder.Path());
    const uint64_t start = ClockNow();
    HWND login = nullptr;
    SetIdleHook([&] {
        if (ClockNow() - start < 2000) return AdvanceToNextTimer();
        if (!login) {
            login = FindWindow(nullptr, u"Quillnet通讯录同步插件");
            EXPECT_TRUE(login && IsWindowVisible(login));
            PostMessage(app.MonitorWindow(), WM_AB_QUIT);
        }
        return true;
    });
    EXPECT_EQ(app.Run(), 0);
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(IsWindow(login));
}

TEST_F(ABDlgTest, EachRunInTheProcessAttachesTheButtonsOfTheComposeWindowInFrontAnew) {
    qnfix::ComposeWindow outlook = desk.Outlook();
    SetForegroundWindow(outlook.top);
    auto app = App();
    for (int run = 0; run < 2; ++run) {
        const uint64_t start = ClockNow();
        bool attached = false;
        SetIdleHook([&] {
            if (!attached && ButtonOf(outlook.parent)) {
                attached = true;
                PostMessage(app->MonitorWindow(), WM_AB_QUIT);
                return true;
            }
            return ClockNow() - start < 60000 && AdvanceToNextTimer();
        });
        EXPECT_EQ(app->Run(), 0);
        EXPECT_TRUE(attached) << "run " << run;
        EXPECT_EQ(ButtonOf(outlook.parent), nullptr) << "run " << run;
    }
}

TEST_F(ABDlgTest, ASecondStartInTheSessionEndsSilentlyAndAnotherSessionIsNotBlocked) {
    auto first = App();
    auto second = App();
    RunWith(*first, [&] {
        // The first monitor's worker has said it runs; nothing else writes now.
        for (int i = 0; i < 500 && LogCount("ServiceProc:") == 0; ++i) Sleep(10);
        const auto logSize = FileSize(folder.Join(u"ABMonitor_log.txt"));
        EXPECT_EQ(second->Run(), 0);
        EXPECT_TRUE(second->SecondInstance());
        EXPECT_EQ(FileSize(folder.Join(u"ABMonitor_log.txt")), logSize);
        EXPECT_EQ(FindWindowEx(nullptr, FindWindow(nullptr, u"AB_NULLDLG"), nullptr, u"AB_NULLDLG"),
                  nullptr);
        // Still running: the first keeps its window.
        EXPECT_TRUE(IsWindow(first->MonitorWindow()));
    });
    EXPECT_FALSE(first->SecondInstance());

    EXPECT_EQ(OwnSessionId(), 1u);  // the simulated desktop lists us in session 1

    // While session 1's monitor runs, session 2's starts.
    NamedMutex one;
    bool existed = true;
    ASSERT_TRUE(one.Create(InstanceMutexName(1), &existed));
    EXPECT_FALSE(existed);
    auto other = App();
    other->SetSessionId(2);
    EXPECT_EQ(RunWith(*other, {}), 0);
    EXPECT_FALSE(other->SecondInstance());
    EXPECT_EQ(LogCount("ServiceProc:"), 2u);
}

TEST_F(ABDlgTest, RequestCloseEndsTheMonitorFromAnyThreadEvenBeforeItsWindowExists) {
    auto app = App();
    app->RequestClose();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(LogCount("ABMonitor ServiceProc Exit"), 1u);

    std::thread closer;
    bool asked = false;
    SetIdleHook([&] {
        if (!asked) {
            asked = true;
            closer = std::thread([&] { app->RequestClose(); });
        }
        return WaitMessage(5000);
    });
    EXPECT_EQ(app->Run(), 0);
    closer.join();
    EXPECT_EQ(LogCount("ABMonitor ServiceProc Exit"), 2u);
}

TEST_F(ABDlgTest, SwapsADownloadedUpdaterAndKeepsTheOldOneWhenItCannotBeMoved) {
    OpenLog();
    const std::u16string a = folder.Join(u"Update.exe"), d = folder.Join(u"Update.exed"),
                         b = folder.Join(u"Update.exeb");
    auto content = [](const std::u16string& p) {
        std::string s;
        return ReadFile(p, s) ? s : std::string("-");
    };

    // Nothing downloaded: nothing touched, nothing logged.
    WriteFile(a, "old");
    SwapUpdater();
    EXPECT_EQ(content(a), "old");
    EXPECT_EQ(LogCount("文件"), 0u);

    // Downloaded, no backup from before: one line for the missing backup.
    WriteFile(d, "new");
    SwapUpdater();
    EXPECT_EQ(content(a), "new");
    EXPECT_FALSE(FileExists(d));
    EXPECT_FALSE(FileExists(b));
    EXPECT_EQ(LogCount("文件删除失败：" + Utf16ToUtf8(b) + ",err:"), 1u);
    EXPECT_EQ(LogCount("文件重命名失败"), 0u);

    // The old updater cannot be moved aside (the backup name is taken by a
    // folder): it stays, and so does the download for the next start.
    WriteFile(d, "newer");
    CreateDirectories(JoinPath(b, u"in-use"));
    SwapUpdater();
    EXPECT_EQ(content(a), "new");
    EXPECT_EQ(content(d), "newer");
    EXPECT_EQ(LogCount("文件重命名失败：" + Utf16ToUtf8(a) + ",err:"), 1u);
    CloseLog();
}

#ifndef _WIN32
// The crash and the program as a process of a session are the POSIX build's:
// a forked death test and a new session the test can make. On Windows the
// dump is written by the system's handler (tests/platform/CrashHandler_test).
TEST_F(ABDlgTest, ACrashWritesOneDumpAndStartsTheReporterWithItsName) {
    const std::u16string bin = Utf8ToUtf16(QN_PROGRAM_DIR);
    const std::u16string reporter = std::u16string(u"ErrorReport") + kExecutableSuffix;
    ASSERT_TRUE(CopyFile(JoinPath(bin, reporter), folder.Join(reporter), false));
    MakeExecutable(folder.Join(reporter));
    // Forked as we are, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const int64_t before = TimeNow();
    EXPECT_EXIT(
        {
            InstallMonitorCrashHandler();
            std::raise(SIGSEGV);  // as a stray pointer would, without the sanitizers' objection
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    // In the user's own folder, none in the program folder, which a user
    // who is no administrator may not write.
    const std::u16string own = UserStateFolder();
    ASSERT_FALSE(own.empty());
    ASSERT_NE(own, folder.Path());
    std::vector<std::u16string> dumps;
    for (const auto& name : ListDirectory(own))
        if (name.starts_with(u"ABMonitor_") && name.ends_with(u".dmp")) dumps.push_back(name);
    ASSERT_EQ(dumps.size(), 1u);
    for (const auto& name : ListDirectory(folder.Path())) EXPECT_FALSE(name.ends_with(u".dmp"));
    const int64_t stamp = std::stoll(Utf16ToUtf8(dumps[0].substr(10, dumps[0].size() - 14)));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, TimeNow());

    // The reporter outlives the crashed process; give it time to write.
    std::string reported;
    for (int i = 0; i < 500 && reported.empty(); ++i) {
        ReadFile(folder.Join(u"ErrorReport.log"), reported);
        if (reported.empty()) Sleep(10);
    }
    EXPECT_NE(reported.find(Utf16ToUtf8(dumps[0])), std::string::npos) << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
}

// The program itself, three times over, as an installation would have it: the
// third start is another user session's, from its own program folder.
TEST_F(ABDlgTest, TheProgramRunsOncePerSessionAndEndsOnATerminationRequest) {
    const std::u16string other = folder.Join(u"other");
    CreateDirectories(other);
    for (const std::u16string& dir : {folder.Path(), other}) {
        const std::u16string exe = JoinPath(dir, u"QuillnetM-PluginMonitor");
        ASSERT_TRUE(CopyFile(Utf8ToUtf16(QN_MONITOR_PROGRAM), exe, false));
        MakeExecutable(exe);
    }
    SetProcessSource(nullptr);  // the real table: sessions are the system's here
    auto start = [&](const std::u16string& dir, bool newSession) {
        StartOptions o;
        o.newSession = newSession;
        ProcessInformation info;
        EXPECT_TRUE(CreateProcess({JoinPath(dir, u"QuillnetM-PluginMonitor")}, o, info));
        return info.processId;
    };
    auto logOf = [](const std::u16string& dir) {
        std::string bytes;
        ReadFile(JoinPath(dir, u"ABMonitor_log.txt"), bytes);
        return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()),
                                          bytes.size() / 2));
    };
    auto waitForLog = [&](const std::u16string& dir, const std::string& text) {
        for (int i = 0; i < 1000 && logOf(dir).find(text) == std::string::npos; ++i) Sleep(10);
        return logOf(dir).find(text) != std::string::npos;
    };

    const uint32_t first = start(folder.Path(), false);
    ASSERT_TRUE(waitForLog(folder.Path(), "ServiceProc:true"));
    int code = -1;
    const uint32_t second = start(folder.Path(), false);
    EXPECT_EQ(WaitForProcess(second, 10000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 0);
    const uint32_t otherSession = start(other, true);
    EXPECT_TRUE(waitForLog(other, "ServiceProc:true"));
    EXPECT_EQ(WaitForProcess(first, 0), WAIT_TIMEOUT);
    EXPECT_EQ(LogCount("ServiceProc:"), 1u);

    for (uint32_t pid : {first, otherSession}) {
        ASSERT_TRUE(RequestProcessStop(pid));
        EXPECT_EQ(WaitForProcess(pid, 10000, &code), WAIT_OBJECT_0);
        EXPECT_EQ(code, 0);
    }
    EXPECT_NE(logOf(folder.Path()).find("ABMonitor ServiceProc Exit"), std::string::npos);
    EXPECT_NE(logOf(other).find("ABMonitor ServiceProc Exit"), std::string::npos);
}

#endif

}  // namespace
