// The monitor window on the simulated desktop: its hot key, its timers, the
// sign-in flow with the book requested before sign-in, account switching,
// the sync events it hands on, CloseAll, and a day beside an open compose
// window.
#include <memory>

#include "monitor/AddressBookSync/UI/WebProgressDlg.h"
#include "monitor/App/nullDialog.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Controls/BubbleTipDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/ProcessStart.h"
#include "support/MonitorTestSupport.h"

using namespace plat;
using qntest::MonitorTest;

namespace {

// Start() uses EXPECT rather than ASSERT, so a window that fails to be made is reported while the
// test goes on with the object.
class NullDialogTest : public MonitorTest {
protected:
    std::unique_ptr<nullDialog> Start() {
        auto monitor = std::make_unique<nullDialog>(Factories());
        EXPECT_TRUE(monitor->MakeWindow());
        return monitor;
    }
    // Sign-in as the login window and the sync chain end it.
    void SignIn(nullDialog& m) {
        // The values are set before the event is posted, because the EVENT_SHARE sync event is
        // what ends sign-in; after the pump the tests expect the login closed and IsSignedIn()
        // true.
        m.SetSignInValues({u"li.lei@yunfan.example.com", u"secret", u"", u""});
        PostMessage(m.GetSafeHwnd(), WM_AB_SYNCEVENT, 0, EVENT_SHARE);
        Pump();
    }
};

struct HotKeyCase {
    // A null text removes sysconfig.ini; modifiers and vk are the combination the test then
    // presses, used only when registered is true.
    const char16_t* text;  // null: no sysconfig.ini
    bool registered;
    UINT modifiers, vk;
};

TEST_F(NullDialogTest, RegistersTheHotKeyOfSysconfigWithAnIdTheSystemAccepts) {
    // With no file the default is Ctrl+Alt+K; F5 and F9 map to virtual keys 116 and 120; "Ctrl+k"
    // is expected to fail and leave id -1 with one log line.
    const HotKeyCase cases[] = {
        {nullptr, true, MOD_CONTROL | MOD_ALT, 'K'},
        {u"Shift+Alt+F5", true, MOD_SHIFT | MOD_ALT, 116},
        {u"F9", true, 0, 120},
        {u"Ctrl+k", false, 0, 0},
    };
    for (const HotKeyCase& c : cases) {
        SCOPED_TRACE(c.text ? Utf16ToUtf8(c.text) : "missing");
        DeleteFile(folder.Join(u"sysconfig.ini"));
        if (c.text) SysConfig(u"hotkey", u"mainkey", c.text);
        auto monitor = Start();
        if (c.registered) {
            EXPECT_GE(monitor->HotKeyId(), 0);
            // 0 to 0xBFFF is the id range the system accepts for a hot key registered by an
            // application.
            EXPECT_LE(monitor->HotKeyId(), 0xBFFF);
            EXPECT_TRUE(PressHotKey(c.modifiers, c.vk));
        } else {
            EXPECT_EQ(monitor->HotKeyId(), -1);
            EXPECT_EQ(LogCount("Ctrl+k nHotKey=2052 热键注册失败！"), 1u);
        }
        // Destroying the monitor must unregister the hot key, so pressing the same combination
        // afterwards fails.
        monitor.reset();
        // The window's end gives the combination back.
        if (c.registered) {
            EXPECT_FALSE(PressHotKey(c.modifiers, c.vk));
        }
    }
}

TEST_F(NullDialogTest, OpensTheLoginWindowAfterOneAndAHalfSecondsAndSignsInWhenAutomatic) {
    login->autoLogin = true;
    auto monitor = Start();
    EXPECT_EQ(FindWindow(nullptr, u"AB_NULLDLG"), monitor->GetSafeHwnd());
    EXPECT_FALSE(IsWindowVisible(monitor->GetSafeHwnd()));
    // The login window must not exist at 1490 ms but must exist at 1510 ms, which pins its timer
    // to one and a half seconds.
    Advance(1490);
    EXPECT_EQ(login->made, 0);
    Advance(20);
    ASSERT_EQ(login->made, 1);
    EXPECT_TRUE(IsWindowVisible(monitor->LoginWindow()));
    EXPECT_EQ(GetForegroundWindow(), monitor->LoginWindow());
    EXPECT_EQ(login->signIns, 1);
    // Three more seconds must not make a second login window, and the worker must be running by
    // then.
    Advance(3000);  // timer 2 runs once
    EXPECT_EQ(login->made, 1);
    EXPECT_TRUE(monitor->IsWorkerRunning());
}

TEST_F(NullDialogTest, StartsTheUpdaterAfterOneSecondOnlyWhenIsAutoIsTwo) {
    for (const char16_t* isAuto : {u"0", u"2"}) {
        // Launches are cleared each round, so the count belongs to that round's IsAuto value; only
        // "2" gives one "open" of Update with parameter "16".
        ClearShellLaunches();
        ServerIni(u"AUTOCHECKUPDATE", u"IsAuto", isAuto);
        auto monitor = Start();
        Advance(5000);
        std::vector<ShellLaunch> launches = ShellLaunches();
        if (std::u16string(isAuto) == u"2") {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0].verb, u"open");
            EXPECT_EQ(launches[0].file,
                      folder.Join(std::u16string(u"Update") + kExecutableSuffix));
            EXPECT_EQ(launches[0].parameters, u"16");
        } else {
            EXPECT_TRUE(launches.empty());
        }
    }
}

TEST_F(NullDialogTest, AClickWhileSignedOutOpensTheBookAfterSignInWithoutASecondClick) {
    auto monitor = Start();
    qnfix::ComposeWindow outlook = desk.Outlook();
    // wParam carries the compose window's anchor handle; while signed out the request only opens
    // the login window and marks the book as requested.
    PostMessage(monitor->GetSafeHwnd(), WM_AB_OPENBOOK, reinterpret_cast<WPARAM>(outlook.anchor), 8);
    Pump();
    EXPECT_EQ(login->made, 1);
    EXPECT_EQ(login->signIns, 0);  // not automatic
    EXPECT_EQ(book->made, 0);
    EXPECT_TRUE(monitor->IsBookRequested());

    // Sign-in alone must open the book with the anchor, client kind, account and password, and
    // close the login.
    SignIn(*monitor);
    EXPECT_EQ(login->closed, 1);
    EXPECT_EQ(monitor->Login(), nullptr);
    EXPECT_TRUE(monitor->IsSignedIn());
    ASSERT_EQ(book->made, 1);
    EXPECT_EQ(book->anchor, outlook.anchor);
    EXPECT_EQ(book->kind, ClientKind::Outlook2013);
    EXPECT_EQ(book->account, u"li.lei@yunfan.example.com");
    EXPECT_EQ(book->password, u"secret");
    EXPECT_EQ(GetForegroundWindow(), monitor->Book()->Handle());

    // The book wrote its recipients: a later sign-in event opens nothing.
    monitor->ClearBookRequested();
    ShowWindow(monitor->Book()->Handle(), SW_HIDE);
    const int shown = book->shown;
    SendMessage(monitor->GetSafeHwnd(), WM_AB_LOGGEDIN);
    EXPECT_EQ(book->shown, shown);
}

TEST_F(NullDialogTest, TheHotKeyOpensTheBookOnlyForAComposeWindow) {
    auto monitor = Start();
    SignIn(*monitor);
    qntest::ScriptedWindow notepad;
    notepad.MakeTop(u"Notepad", u"无标题 - 记事本");
    SetForegroundWindow(notepad.Handle());
    // In a window that is not a compose window the hot key is logged but opens no book and sets no
    // request.
    ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));
    Pump();
    EXPECT_EQ(LogCount("热键启动"), 1u);
    EXPECT_EQ(book->made, 0);
    EXPECT_FALSE(monitor->IsBookRequested());

    qnfix::ComposeWindow word = desk.Word();
    SetForegroundWindow(word.top);
    ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));
    Pump();
    EXPECT_EQ(LogCount("热键启动"), 2u);
    // For the Word compose window the log holds the process file name followed by CRLF.
    EXPECT_EQ(LogCount("WINWORD.EXE\r\n"), 1u);
    ASSERT_EQ(book->made, 1);
    EXPECT_EQ(book->kind, ClientKind::WordOutlook2003);
    EXPECT_TRUE(monitor->IsBookRequested());
    // Another id than the monitor's is not its hot key.
    PostMessage(monitor->GetSafeHwnd(), WM_HOTKEY, WPARAM(monitor->HotKeyId() + 1), 0);
    Pump();
    EXPECT_EQ(LogCount("热键启动"), 2u);
}

// The open book follows the hot key to the compose window it was pressed in,
// also one whose fields already hold recipients (the book wrote them there).
TEST_F(NullDialogTest, TheHotKeyMovesAnOpenBookToTheComposeWindowItWasPressedIn) {
    auto monitor = Start();
    SignIn(*monitor);
    qnfix::ComposeWindow flash = desk.FlashMail();
    SetForegroundWindow(flash.top);
    ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));
    Pump();
    ASSERT_EQ(book->made, 1);
    EXPECT_EQ(book->kind, ClientKind::FlashMail);

    qnfix::ComposeWindow fox = desk.Foxmail7();
    // All three recipient fields already hold an address, and the book must still follow the hot
    // key to this window.
    for (HWND field : {fox.to, fox.cc, fox.bcc}) SetWindowText(field, u"\"王伟\"<ww@yunfan.cn>;");
    // Two presses in the same window reuse the one book, raising its shown count by one each time
    // and re-anchoring it to the Foxmail window.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        SetForegroundWindow(fox.top);
        const int shown = book->shown;
        ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));
        Pump();
        EXPECT_EQ(book->made, 1);
        EXPECT_EQ(book->shown, shown + 1);
        EXPECT_EQ(book->kind, ClientKind::Foxmail7);
        EXPECT_EQ(book->anchor, fox.anchor);
        EXPECT_EQ(GetForegroundWindow(), monitor->Book()->Handle());
    }
}

TEST_F(NullDialogTest, SwitchingAccountClosesTheBookAndOpensTheLoginWithoutAutomaticSignIn) {
    login->autoLogin = true;
    auto monitor = Start();
    SignIn(*monitor);
    PostMessage(monitor->GetSafeHwnd(), WM_AB_OPENBOOK, 0, 6);
    Pump();
    ASSERT_EQ(book->made, 1);

    // Switching must close the book, sign out and open the login without the automatic sign-in set
    // above; the log must show "OnLoginDlg1" before "OnLoginDlg2".
    SendMessage(monitor->GetSafeHwnd(), WM_AB_SWITCHACCOUNT);
    EXPECT_EQ(book->closed, 1);
    EXPECT_EQ(monitor->Book(), nullptr);
    EXPECT_FALSE(monitor->IsSignedIn());
    EXPECT_TRUE(monitor->IsSwitchingAccount());
    EXPECT_EQ(login->made, 1);
    EXPECT_EQ(login->signIns, 0);
    const std::string log = folder.LogUtf8();
    EXPECT_LT(log.find("OnLoginDlg1"), log.find("OnLoginDlg2"));
}

TEST_F(NullDialogTest, AWindowThatCannotBeMadeIsDroppedAndTriedAgainOnTheNextRequest) {
    // A login whose making fails leaves Login() null; the next WM_COMMAND 101 tries again and
    // succeeds.
    login->failMake = true;
    auto monitor = Start();
    PostMessage(monitor->GetSafeHwnd(), WM_COMMAND, 101, 0);
    Pump();
    EXPECT_EQ(monitor->Login(), nullptr);
    login->failMake = false;
    PostMessage(monitor->GetSafeHwnd(), WM_COMMAND, 101, 0);
    Pump();
    EXPECT_NE(monitor->Login(), nullptr);

    // No factory at all: nothing is made, nothing breaks.
    nullDialog bare(MonitorWindowFactories{});
    ASSERT_TRUE(bare.MakeWindow());
    PostMessage(bare.GetSafeHwnd(), WM_AB_OPENBOOK, 0, 8);
    Pump();
    EXPECT_EQ(bare.Login(), nullptr);
}

TEST_F(NullDialogTest, SyncErrorsShowInAtMostTenBubbleTipsAndEnableTheLogin) {
    auto monitor = Start();
    PostMessage(monitor->GetSafeHwnd(), WM_COMMAND, 101, 0);
    Pump();
    ShowWindow(monitor->Progress()->Handle(), SW_SHOW);
    // Eleven errors fill only the ten tip slots, yet each one sends WM_AB_LOGINENABLE to the login
    // window (11 in all) and hides the progress window.
    for (int i = 0; i < 11; ++i)
        PostSyncError(monitor->GetSafeHwnd(), Format(u"同步失败 %d", i));
    Pump();
    int open = 0;
    for (int slot = 0; slot < 10; ++slot) open += monitor->BubbleTip(slot) != nullptr;
    EXPECT_EQ(open, 10);
    EXPECT_EQ(monitor->Sync().OpenBubbleTips(), 10);
    EXPECT_FALSE(IsWindowVisible(monitor->Progress()->Handle()));
    auto* loginWindow = static_cast<qntest::FakeLoginWindow*>(monitor->Login());
    EXPECT_EQ(plat::CountMessages(loginWindow->window, WM_AB_LOGINENABLE), 11u);

    // The tips close themselves after seven seconds and free their slots.
    Advance(8000);
    EXPECT_EQ(monitor->BubbleTip(0), nullptr);
    EXPECT_EQ(monitor->Sync().OpenBubbleTips(), 0);
}

TEST_F(NullDialogTest, QuitClosesEveryWindowAndEndsTheModalLoop) {
    auto monitor = Start();
    PostMessage(monitor->GetSafeHwnd(), WM_COMMAND, 101, 0);
    Pump();
    PostSyncError(monitor->GetSafeHwnd(), u"网络连接超时！");
    monitor->ShowAboutBox(nullptr);
    Pump();
    ASSERT_NE(monitor->BubbleTip(0), nullptr);
    const HWND progress = monitor->Progress()->Handle();

    // The quit message is posted before the loop starts; the loop must end with IDOK after closing
    // login, progress, tips and the about box.
    PostMessage(monitor->GetSafeHwnd(), WM_AB_QUIT);
    EXPECT_EQ(monitor->RunModalLoop(), IDOK);
    EXPECT_EQ(login->closed, 1);
    EXPECT_FALSE(IsWindow(progress));
    EXPECT_EQ(monitor->BubbleTip(0), nullptr);
    EXPECT_EQ(monitor->AboutBox(), nullptr);
    EXPECT_EQ(FindWindow(nullptr, u"关于Quillnet"), nullptr);
}

TEST_F(NullDialogTest, AWorkerThatCannotStartEndsTheMonitorWithinTwoSeconds) {
    nullDialog monitor(Factories());
    monitor.FailWorkerStartForTest();
    ASSERT_TRUE(monitor.MakeWindow());
    // The hook moves the simulated clock to the next timer each time the loop is idle, so a failed
    // worker start must end the loop by the 2000 ms mark.
    SetIdleHook([] { return AdvanceToNextTimer(); });
    EXPECT_EQ(monitor.RunModalLoop(), IDOK);
    EXPECT_LE(ClockNow(), 2000u);
    EXPECT_FALSE(monitor.IsWorkerRunning());
}

TEST_F(NullDialogTest, TheScanAttachesAButtonThatOpensTheBookForItsComposeWindow) {
    auto monitor = Start();
    SignIn(*monitor);
    qnfix::ComposeWindow outlook = desk.Outlook();
    SetForegroundWindow(outlook.top);
    // One simulated second lets the scan attach a button to the Outlook compose window in front.
    Advance(1000);
    CAddressBtnDlg* button = ButtonOf(outlook.parent);
    ASSERT_NE(button, nullptr);
    // A click at (11, 11) on the button must open the book for that button's compose window.
    PostMessage(button->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 11));
    PostMessage(button->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(11, 11));
    Pump();
    ASSERT_EQ(book->made, 1);
    EXPECT_EQ(book->anchor, outlook.anchor);
    EXPECT_EQ(book->kind, ClientKind::Outlook2013);
    monitor.reset();
    // Buttons are closed separately after the monitor is destroyed.
    CloseAllButtons();
}

// A monitor left running for a day beside an open Outlook compose window: the
// button is re-aligned every half second, and the log stays small.
TEST_F(NullDialogTest, ADayBesideAnOpenComposeWindowKeepsTheLogSmall) {
    auto monitor = Start();
    qnfix::ComposeWindow outlook = desk.Outlook();
    SetForegroundWindow(outlook.top);
    Advance(2000);
    ASSERT_NE(ButtonOf(outlook.parent), nullptr);
    const int64_t before = FileSize(folder.Join(u"ABMonitor_log.txt"));
    constexpr uint64_t kDayMs = 24ull * 3600 * 1000;
    // A day in half-second steps is 172,800 rounds of advancing the clock and pumping; the log may
    // grow by less than 4096 bytes in all.
    for (uint64_t t = 0; t < kDayMs; t += 500) {
        AdvanceClock(500);
        Pump();
    }
    ASSERT_NE(ButtonOf(outlook.parent), nullptr);
    const int64_t grown = FileSize(folder.Join(u"ABMonitor_log.txt")) - before;
    EXPECT_LT(grown, 4096) << "the log grew by " << grown << " bytes in a day";
    // The button still follows its field: one move, one pair of lines.
    RECT r;
    GetWindowRect(outlook.subjectEdit, r);
    POINT p{r.left, r.top};
    ScreenToClient(outlook.parent, p);
    // Moving the subject field 40 pixels right must make the next half-second pass log exactly one
    // more "ntype:" line.
    MoveWindow(outlook.subjectEdit, p.x + 40, p.y, r.Width(), r.Height(), true);
    const size_t lines = LogCount("ntype:");
    Advance(500);
    EXPECT_EQ(LogCount("ntype:"), lines + 1);
    monitor.reset();
    CloseAllButtons();
}

}  // namespace
