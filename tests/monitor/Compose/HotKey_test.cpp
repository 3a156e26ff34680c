// The hot key: its text from sysconfig.ini, its registration, bring to front.
#include <future>
#include <thread>

#include "support/DetectTestSupport.h"
#include "support/fixtures/ComposeThread.h"
#include "monitor/Compose/HotKey.h"
#include "platform/window/TestDesktop.h"
#include "platform/Sync.h"

using namespace plat;
using qntest::DetectTest;

TEST_F(DetectTest, HotKeyTextsGiveModifiersAndVirtualKeys) {
    struct Case {
        const char16_t* text;
        bool ok;
        UINT modifiers, vk;
    };
    const Case kCases[] = {
        {u"Ctrl+Alt+K", true, MOD_CONTROL | MOD_ALT, 'K'},
        {u"Shift+Alt+F5", true, MOD_SHIFT | MOD_ALT, 116},
        {u"F9", true, 0, 120},
        {u"F1", true, 0, 112},
        {u"Ctrl+F12", true, MOD_CONTROL, 123},
        {u"ctrl+shift+A", true, MOD_CONTROL | MOD_SHIFT, 'A'},
        {u"SHIFT+7", true, MOD_SHIFT, '7'},
        {u"Alt+Ctrl+K", true, 0, 'K'},  // not one of the modifier texts
        {u"Win+K", true, 0, 'K'},
        {u"K", true, 0, 'K'},
        {u"Ctrl+k", false, MOD_CONTROL, 0},  // lower case is no key
        {u"Ctrl+中", false, MOD_CONTROL, 0},
        {u"Ctrl+", false, MOD_CONTROL, 0},
        {u"", false, 0, 0},
        // Longer texts are function keys only: "Home" or "F0" name none.
        {u"Ctrl+Home", false, MOD_CONTROL, 0},
        {u"Ctrl+F0", false, MOD_CONTROL, 0},
        {u"Ctrl+F25", false, MOD_CONTROL, 0},
        {u"F24", true, 0, 135},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        UINT mods = 99, vk = 99;
        EXPECT_EQ(ParseHotKeyText(c.text, mods, vk), c.ok);
        EXPECT_EQ(mods, c.modifiers);
        EXPECT_EQ(vk, c.vk);
    }
}

TEST_F(DetectTest, TheHotKeyTextComesFromSysconfigWithCtrlAltKAsDefault) {
    EXPECT_EQ(ReadHotKeyText(), u"Ctrl+Alt+K");
    SysConfig(u"hotkey", u"mainkey", u"Shift+Alt+F5");
    EXPECT_EQ(ReadHotKeyText(), u"Shift+Alt+F5");
}

TEST_F(DetectTest, AFailedRegistrationIsLoggedAndLeavesNoHotKey) {
    Window monitor, other;
    HWND m = monitor.CreateEx(0, u"#32770", u"AB_NULLDLG", WS_POPUP, 0, 0, 1, 1, nullptr);
    HWND o = other.CreateEx(0, u"Other", u"", WS_POPUP, 0, 0, 1, 1, nullptr);
    int id = 84132;
    ASSERT_TRUE(RegisterMonitorHotKey(m, id, u"Ctrl+Alt+K"));
    EXPECT_EQ(id, 84132);
    ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));

    int second = 7;
    EXPECT_FALSE(RegisterMonitorHotKey(o, second, u"Ctrl+Alt+K"));  // taken
    EXPECT_EQ(second, -1);
    EXPECT_TRUE(LogHas("Ctrl+Alt+K nHotKey=7 热键注册失败！\r\n"));

    int third = 9;
    EXPECT_FALSE(RegisterMonitorHotKey(o, third, u"Ctrl+k"));
    EXPECT_EQ(third, -1);
    EXPECT_TRUE(LogHas("Ctrl+k nHotKey=9 热键注册失败！\r\n"));
    EXPECT_FALSE(PressHotKey(MOD_CONTROL, 'K'));
}

namespace {

// Another program's window in front, on a thread of its own that takes its
// messages, or not when it is `stalled`.
class OtherProgramInFront {
public:
    explicit OtherProgramInFront(bool stalled)
        : m_thread([this, stalled] {
              Window w;
              CREATESTRUCT cs;
              cs.className = u"Other";
              cs.style = WS_POPUP | WS_VISIBLE;
              cs.cx = cs.cy = 10;
              WindowProcessScope inOther(4242);
              m_made.set_value(w.Create(cs));
              auto done = m_done.get_future();
              while (done.wait_for(std::chrono::milliseconds(stalled ? 1000 : 0)) !=
                     std::future_status::ready)
                  if (!stalled) {
                      WaitMessage(20);
                      PumpWaitingMessages();
                  }
          }),
          m_window(m_made.get_future().get()) {}
    ~OtherProgramInFront() {
        m_done.set_value();
        m_thread.join();
    }
    HWND Handle() const { return m_window; }

private:
    std::promise<HWND> m_made;
    std::promise<void> m_done;
    std::thread m_thread;
    HWND m_window;
};

}  // namespace

TEST_F(DetectTest, BringToFrontPassesTheForegroundLockThroughAttachedInput) {
    Window mine;
    HWND me = mine.CreateEx(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr);
    OtherProgramInFront other(false);
    HWND theirs = other.Handle();
    ASSERT_TRUE(SetForegroundWindow(theirs));
    SetForegroundLock(true);
    EXPECT_FALSE(SetForegroundWindow(me));
    BringToFront(me);
    EXPECT_EQ(GetForegroundWindow(), me);
    // The input is detached again afterwards.
    EXPECT_FALSE(
        AttachThreadInput(GetWindowThreadProcessId(theirs, nullptr), CurrentThreadId(), false));
}

TEST_F(DetectTest, BringToFrontDoesNotAttachToAWindowInFrontThatDoesNotAnswer) {
    qntest::ShortOtherProgramTimeout shortTimeout;
    Window mine;
    HWND me = mine.CreateEx(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr);
    OtherProgramInFront other(true);
    ASSERT_TRUE(SetForegroundWindow(other.Handle()));
    SetForegroundLock(true);
    BringToFront(me);
    EXPECT_EQ(GetForegroundWindow(), other.Handle());
    EXPECT_TRUE(IsWindowFlashing(me)) << "the switch was refused, as without the attachment";
    EXPECT_TRUE(LogHas("does not answer, input not attached"));
}
