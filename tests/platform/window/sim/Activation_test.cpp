// The foreground lock and its exceptions, activation and the keyboard focus
// moving together, the next window taking over from one that goes, and input
// attachment, between programs of their own processes and threads.
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/window/TestDesktop.h"
#include "support/DesktopTestSupport.h"
#include "platform/Sync.h"
#include "platform/window/Clock.h"

using namespace plat;
using qntest::DesktopTest;
using qntest::ScriptedWindow;

namespace {

constexpr UINT kRun = WM_USER + 40, kStop = WM_USER + 41;

// A program: a thread of a process of its own, with a top-level window and an
// edit field in it; work runs on its thread.
class Program {
public:
    Program(uint32_t pid, std::u16string title) {
        std::promise<void> ready;
        m_thread = std::thread([this, pid, title, &ready] {
            m_window = std::make_unique<ScriptedWindow>([](UINT m, WPARAM, LPARAM l, LRESULT&) {
                if (m == kRun) (*reinterpret_cast<std::function<void()>*>(l))();
                return m == kRun;
            });
            // Every window of this thread belongs to the program's process.
            WindowProcessScope inProgram(pid);
            CREATESTRUCT cs;
            cs.className = u"Program";
            cs.title = title;
            cs.style = WS_POPUP | WS_VISIBLE;
            cs.x = cs.y = 100;
            cs.cx = 400;
            cs.cy = 300;
            m_top = m_window->Create(cs);
            m_field = std::make_unique<ScriptedWindow>();
            CREATESTRUCT field;
            field.className = u"Edit";
            field.style = WS_CHILD | WS_VISIBLE;
            field.x = field.y = 10;
            field.cx = 50;
            field.cy = 20;
            field.parent = m_top;
            m_edit = m_field->Create(field);
            m_threadId = CurrentThreadId();
            ready.set_value();
            MSG msg;
            while (GetMessage(msg) && !(msg.message == kStop && !msg.hwnd)) DispatchMessage(msg);
            m_field.reset();
            m_window.reset();
        });
        ready.get_future().wait();
    }
    ~Program() {
        PostThreadMessage(m_threadId, kStop);
        m_thread.join();
    }
    // Runs on the program's thread and waits for it (and for what it posted
    // to itself meanwhile).
    template <typename F>
    auto Do(F f) {
        decltype(f()) result{};
        std::function<void()> work = [&] { result = f(); };
        SendMessage(m_top, kRun, 0, reinterpret_cast<LPARAM>(&work));
        Settle();
        return result;
    }
    void Settle() {
        std::function<void()> nothing = [] {};
        SendMessage(m_top, kRun, 0, reinterpret_cast<LPARAM>(&nothing));
    }
    HWND Top() const { return m_top; }
    HWND Edit() const { return m_edit; }
    uint32_t ThreadId() const { return m_threadId; }
    ScriptedWindow& TopWindow() { return *m_window; }
    ScriptedWindow& EditWindow() { return *m_field; }

private:
    std::thread m_thread;
    std::unique_ptr<ScriptedWindow> m_window, m_field;
    HWND m_top = nullptr, m_edit = nullptr;
    uint32_t m_threadId = 0;
};

// The user works in the mail program: it is in front with the focus in its
// field, and the user typed there last.
class ActivationTest : public DesktopTest {
public:
    void SetUp() override {
        // The hand-driven clock, for the lock's time-out; the programs' threads
        // wait for their messages meanwhile instead of ending.
        SetManualClock(1000);
        SetIdleHook([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        });
        SetForegroundLock(true);
        mail = std::make_unique<Program>(101, u"Mail");
        monitor = std::make_unique<Program>(102, u"Monitor");
        ASSERT_TRUE(ActivateByUser(mail->Top()));
        mail->Do([&] { return SetFocus(mail->Edit()); });
        NoteUserInput(mail->Edit());
        ASSERT_EQ(GetInputFocus(), mail->Edit());
    }
    void TearDown() override {
        monitor.reset();
        mail.reset();
        DesktopTest::TearDown();
    }
    std::unique_ptr<Program> mail, monitor;
};

}  // namespace

TEST_F(ActivationTest, ABackgroundProgramTakesTheFrontOnlyWithARightToIt) {
    struct Case {
        const char* name;
        std::function<void(ActivationTest&)> before;
        bool allowed;
    };
    const Case cases[] = {
        {"the user types elsewhere", [](ActivationTest&) {}, false},
        {"the user clicked it last",
         [](ActivationTest& t) { NoteUserInput(t.monitor->Edit()); }, true},
        {"its hot key was pressed last",
         [](ActivationTest& t) {
             ASSERT_TRUE(RegisterHotKey(t.monitor->Top(), 1, MOD_CONTROL | MOD_ALT, 'K'));
             ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));
         },
         true},
        {"the lock's time-out passed since the last input",
         [](ActivationTest&) { AdvanceClock(200000); }, true},
        {"not quite the time-out", [](ActivationTest&) { AdvanceClock(199000); }, false},
        {"no window is in front",
         [](ActivationTest& t) {
             t.monitor->Do([&] { return ShowWindow(t.monitor->Top(), SW_HIDE); });
             t.mail->Do([&] { return ShowWindow(t.mail->Top(), SW_HIDE); });
             ASSERT_EQ(GetForegroundWindow(), nullptr);
             t.monitor->Do([&] { return ShowWindow(t.monitor->Top(), SW_SHOW); });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        // Over the window in front, as a new window comes.
        monitor->Do([&] { return BringWindowToTop(monitor->Top()); });
        c.before(*this);
        const HWND front = GetForegroundWindow();
        const bool done = monitor->Do([&] { return SetForegroundWindow(monitor->Top()); });
        EXPECT_EQ(done, c.allowed);
        if (c.allowed) {
            EXPECT_EQ(GetForegroundWindow(), monitor->Top());
            EXPECT_EQ(GetInputFocus(), monitor->Top());
            EXPECT_FALSE(IsWindowFlashing(monitor->Top()));
        } else {
            // The keys stay where the user types; the refused window flashes
            // behind the window in front.
            EXPECT_EQ(GetForegroundWindow(), front);
            EXPECT_EQ(GetInputFocus(), mail->Edit());
            EXPECT_TRUE(IsWindowFlashing(monitor->Top()));
            EXPECT_EQ(GetWindow(front, GW_HWNDNEXT), monitor->Top());
            EXPECT_EQ(plat::CountMessages(monitor->TopWindow(), WM_ACTIVATE), 0u);
        }
    }
}

// Bring to front: attached to the foreground thread's input, the program
// takes the front, and the keys go to it at once.
TEST_F(ActivationTest, AttachedInputTakesTheFrontWithTheKeys) {
    const uint32_t fg = mail->ThreadId(), me = monitor->ThreadId();
    EXPECT_TRUE(monitor->Do([&] {
        const bool attached = AttachThreadInput(fg, me, true);
        // Attached, the two threads share the focus.
        const bool shared = GetFocus() == mail->Edit();
        const bool done = SetForegroundWindow(monitor->Top());
        if (attached) AttachThreadInput(fg, me, false);
        return attached && shared && done;
    }));
    EXPECT_EQ(GetForegroundWindow(), monitor->Top());
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), monitor->Top());  // raised to the top
    EXPECT_EQ(GetInputFocus(), monitor->Top());
    EXPECT_EQ(mail->Do([] { return GetFocus(); }), nullptr);
    EXPECT_EQ(mail->Do([] { return GetActiveWindow(); }), nullptr);
    EXPECT_EQ(plat::CountMessages(mail->EditWindow(), WM_KILLFOCUS), 1u);
    EXPECT_EQ(mail->TopWindow().Last(WM_ACTIVATE).wParam, 0u);
    EXPECT_EQ(monitor->TopWindow().Last(WM_SETFOCUS).message, WM_SETFOCUS);
    EXPECT_FALSE(IsWindowFlashing(monitor->Top()));
    // Another thread's field is not its to focus.
    EXPECT_EQ(monitor->Do([&] { return SetFocus(mail->Edit()); }), nullptr);
    EXPECT_EQ(GetInputFocus(), monitor->Top());
    // A child asked to the front brings its top-level window.
    NoteUserInput(mail->Top());
    EXPECT_TRUE(mail->Do([&] { return SetForegroundWindow(mail->Edit()); }));
    EXPECT_EQ(GetForegroundWindow(), mail->Top());
}

// When the window in front goes, the next one below it takes the front, and
// the focus returns to the field that had it there.
TEST_F(ActivationTest, TheNextWindowTakesOverWithItsFocusWhenTheFrontOneGoes) {
    struct Case {
        const char* name;
        std::function<void(HWND)> away;
    };
    const Case cases[] = {
        {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }},
        {"minimised", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }},
        {"closed", [](HWND h) { DestroyWindow(h); }},
        {"hidden through its position", [](HWND h) {
             SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        NoteUserInput(monitor->Top());
        ASSERT_TRUE(monitor->Do([&] { return SetForegroundWindow(monitor->Top()); }));
        ASSERT_EQ(GetInputFocus(), monitor->Top());
        monitor->Do([&] {
            c.away(monitor->Top());
            return 0;
        });
        mail->Settle();
        EXPECT_EQ(GetForegroundWindow(), mail->Top());
        EXPECT_EQ(GetInputFocus(), mail->Edit());
        EXPECT_EQ(mail->Do([] { return GetActiveWindow(); }), mail->Top());
        EXPECT_EQ(mail->EditWindow().Last(WM_SETFOCUS).message, WM_SETFOCUS);
    }
}

// An owned window gives the front back to its owner, even past other windows.
TEST_F(ActivationTest, AnOwnedWindowHandsTheFrontToItsOwner) {
    NoteUserInput(monitor->Top());
    ScriptedWindow dialogWindow;
    HWND dialog = monitor->Do([&] {
        CREATESTRUCT cs;
        cs.className = u"Dialog";
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.cx = cs.cy = 50;
        cs.parent = monitor->Top();
        WindowProcessScope inProcess(102);
        return dialogWindow.Create(cs);
    });
    ASSERT_TRUE(monitor->Do([&] { return SetForegroundWindow(monitor->Top()); }));
    ASSERT_TRUE(ActivateByUser(mail->Top()));
    NoteUserInput(dialog);
    ASSERT_TRUE(monitor->Do([&] { return SetForegroundWindow(dialog); }));
    // z-order: dialog, mail, monitor.
    monitor->Do([&] { return DestroyWindow(dialog); });
    EXPECT_EQ(GetForegroundWindow(), monitor->Top());
}

// A click brings the window to the front with its focus; a minimised window
// is only its task-bar button, and restored in front it has the keys again.
TEST_F(ActivationTest, AClickActivatesAndAMinimisedWindowIsNotHit) {
    ASSERT_TRUE(ActivateByUser(monitor->Edit()));
    EXPECT_EQ(GetForegroundWindow(), monitor->Top());
    monitor->Do([&] { return SetFocus(monitor->Edit()); });
    EXPECT_EQ(GetInputFocus(), monitor->Edit());
    EXPECT_EQ(WindowFromPoint({150, 150}), monitor->Top());
    monitor->Do([&] { return ShowWindow(monitor->Top(), SW_MINIMIZE); });
    EXPECT_EQ(WindowFromPoint({150, 150}), mail->Top());
    EXPECT_EQ(GetInputFocus(), mail->Edit());
    ASSERT_TRUE(ActivateByUser(monitor->Top()));
    monitor->Do([&] { return ShowWindow(monitor->Top(), SW_RESTORE); });
    EXPECT_EQ(GetInputFocus(), monitor->Edit());
}

// The wheel over a window that does not scroll goes up its parents until one
// takes it.
TEST_F(DesktopTest, TheWheelGoesUpToTheParentThatScrolls) {
    ScriptedWindow list, row;
    HWND top = list.MakeTop(u"List");
    HWND child = row.MakeChild(top, u"Row");
    SendMessage(child, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(150, 150));
    ASSERT_EQ(plat::CountMessages(list, WM_MOUSEWHEEL), 1u);
    EXPECT_EQ(int16_t(HIWORD(list.Last(WM_MOUSEWHEEL).wParam)), -120);
}
