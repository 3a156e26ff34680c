/*
 * Drives a DesktopSession through ScriptCommands. ScriptCommands reads a script line by line and
 * writes "ok" for each command, or "ok N" followed by N lines for one that reports text. When a
 * command fails it writes "fail: reason" and, unless the session is interactive, stops there. The
 * tests cover the compose windows of the listed mail programs, failure messages, waiting on
 * windows, screenshots, the launcher and task bar, interactive mode, and mouse input given by hand
 * to the session's windows.
 */
#include "tools/desktop/ScriptCommands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "support/TempDir.h"
#include "tools/desktop/Taskbar.h"

namespace {

// A desktop session played by a script, its output kept.
struct Played {
    qndesk::DesktopSession session;
    std::ostringstream out;
    // Declared after session and out, so both already exist when commands is built from them; the
    // second argument is a callable that returns null.
    qndesk::ScriptCommands commands{session, [] { return nullptr; }, out};

    // The script's status: 0 when every line succeeded, 1 after any failure, as the tests below
    // expect.
    int Run(const std::string& script) {
        std::istringstream in(script);
        return commands.Run(in);
    }
    // Clears the buffer after reading it, so the next Run's output is compared on its own.
    std::string Take() {
        std::string s = out.str();
        out.str("");
        return s;
    }
};

}  // namespace

TEST(ScriptCommands, EveryMailProgramsComposeWindowTakesClicksAndTyping) {
    struct Case {
        const char* request;
        const char* cls;
    };
    const Case cases[] = {
        {"outlook", "rctrl_renwnd32"},
        {"outlook 2010 zh-TW", "rctrl_renwnd32"},
        {"outlook 16 en", "rctrl_renwnd32"},
        {"word", "OpusApp"},
        {"foxmail", "TF_compose.UnicodeClass"},
        {"foxmail7", "TFoxComposeForm.UnicodeClass"},
        {"foxmail-old", "TF_compose"},
        {"flashmail", "Netease NxMail WriteMailForm"},
        {"oe", "ATH_Note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Played p;
        std::string script = std::string("compose ") + c.request +
                             "\n"
                             "click compose/Cc\n"
                             "type 李四 <li@corvane.cn>;x\n"
                             "key Backspace\n"
                             "click compose/Subject\n"
                             "type 周报\n"
                             "click compose/Body\n"
                             "type 见附件\n"
                             "key Enter\n"
                             "type 谢谢\n"
                             "text compose/Cc\n"
                             "text compose/Subject\n"
                             "text compose/Body\n"
                             "text compose/To\n";
        ASSERT_EQ(p.Run(script), 0) << p.out.str();
        EXPECT_EQ(p.Take(),
                  "ok\nok\nok\nok\nok\nok\nok\nok\nok\nok\n"
                  "ok 1\n李四 <li@corvane.cn>;\n"
                  "ok 1\n周报\n"
                  "ok 2\n见附件\n谢谢\n"
                  "ok 0\n");
        ASSERT_EQ(p.Run("windows\n"), 0);
        std::string windows = p.Take();
        // Each line of the window list holds the window's class between tabs and ends with the
        // name the script uses for it.
        EXPECT_NE(windows.find(std::string("\t") + c.cls + "\t"), std::string::npos) << windows;
        EXPECT_NE(windows.find("\tcompose\n"), std::string::npos) << windows;
    }
}

// Each script stops at its first failing line with status 1, keeping any "ok" written before it;
// in these cases only the parse and unknown-command failures carry a "line N:" prefix.
TEST(ScriptCommands, TheFirstFailureEndsTheScriptWithItsReason) {
    struct Case {
        const char* script;
        const char* output;
    };
    const Case cases[] = {
        {"compose thunderbird\nwindows\n", "fail: unknown program thunderbird\n"},
        {"compose foxmail 15\n", "fail: only outlook and word take a version\n"},
        {"compose outlook 13x\n", "fail: unknown version or language 13x\n"},
        {"frobnicate\ncompose oe\n", "fail: line 1: unknown command frobnicate\n"},
        {"wait login 0.1\n", "fail: login is not shown after 0.1 s\n"},
        {"compose oe\ngone compose 0.1\n", "ok\nfail: compose is still shown after 0.1 s\n"},
        {"compose oe\nclick compose/Subjekt\n",
         "ok\nfail: the compose window has no field Subjekt\n"},
        {"compose oe\nrows compose/To\n", "ok\nfail: compose/To is no list or tree\n"},
        {"click book/1003:王小明\n", "fail: no window book\n"},
        {"key Ctrl+Q+R\n", "fail: unknown key Ctrl+Q+R\n"},
        {"menu 确定\n", "fail: no menu is open\n"},
        {"step 开始\n", "fail: step needs --storyboard DIR\n"},
        {"# comment\n\ntype \"open\n", "fail: line 3: unclosed quote\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Played p;
        EXPECT_EQ(p.Run(c.script), 1);
        EXPECT_EQ(p.Take(), c.output);
    }
}

TEST(ScriptCommands, WindowsComeAndGoAndAreShot) {
    qntest::TempDir dir;
    std::string png = plat::Utf16ToUtf8(dir.Join(u"desk.png"));
    std::string one = plat::Utf16ToUtf8(dir.Join(u"compose.png"));
    Played p;
    // wait accepts the script name, the window title or the class; "shot FILE" takes the whole
    // 1920 x 1080 desktop, and "shot FILE compose" takes only that window.
    ASSERT_EQ(p.Run("compose word\n"
                    "wait compose 1\n"
                    "wait \"文档1 - 邮件\" 1\n"
                    "wait OpusApp 1\n"
                    "shot " +
                    png +
                    "\n"
                    "shot " +
                    one +
                    " compose\n"
                    "close compose\n"
                    "gone compose 5\n"
                    "gone OpusApp 1\n"),
              0)
        << p.out.str();
    // Nine commands, nine plain "ok" lines.
    EXPECT_EQ(p.Take(), "ok\nok\nok\nok\nok\nok\nok\nok\nok\n");
    plat::Bitmap desk = plat::Bitmap::LoadFile(plat::Utf8ToUtf16(png));
    ASSERT_FALSE(desk.IsNull());
    EXPECT_EQ(desk.Width(), 1920);
    EXPECT_EQ(desk.Height(), 1080);
    plat::Bitmap window = plat::Bitmap::LoadFile(plat::Utf8ToUtf16(one));
    ASSERT_FALSE(window.IsNull());
    EXPECT_EQ(window.Width(), 1000);
    EXPECT_EQ(window.Height(), 700);
}

TEST(ScriptCommands, TheLaunchersMenuOpensAComposeWindowAndTheTaskBarBringsItBack) {
    Played p;
    // The launcher at the left end of the task bar.
    p.commands.Input().Click({40, 1060});
    ASSERT_EQ(p.Run("wait QnLauncherMenu 2\nmenu Foxmail 7\nwait compose 2\ngone QnLauncherMenu 2\n"
                    "compose oe\n"),
              0)
        << p.out.str();
    p.Take();
    auto fox = p.session.ComposeWindows().front();
    EXPECT_EQ(plat::GetClassName(fox.top), u"TFoxComposeForm.UnicodeClass");
    EXPECT_NE(plat::GetForegroundWindow(), fox.top);
    // Its button on the task bar (after the launcher, the first window's).
    p.session.ShellThread().Invoke([&] { p.session.Shell().Refresh(); });
    p.commands.Input().Click({232, 1060});
    EXPECT_EQ(plat::GetForegroundWindow(), fox.top);
}

// A person typing commands reads a failure and goes on; the session's status
// still tells that one failed.
TEST(ScriptCommands, AnInteractiveSessionGoesOnAfterAFailure) {
    Played p;
    p.commands.SetInteractive(true);
    // In interactive mode both failures are printed and the later lines still run, yet the status
    // is still 1.
    EXPECT_EQ(p.Run("frobnicate\nwait login 0.1\ncompose oe\ntext compose/To\n"), 1);
    EXPECT_EQ(p.Take(),
              "fail: line 1: unknown command frobnicate\n"
              "fail: login is not shown after 0.1 s\n"
              "ok\nok 0\n");
}

// By hand: the task-bar button minimises the window in front and restores it
// with the keys where they were; the caption moves the window, its box closes
// it.
TEST(ScriptCommands, ByHandWindowsMinimiseRestoreMoveAndClose) {
    Played p;
    ASSERT_EQ(p.Run("compose oe\nclick compose/Subject\n"), 0) << p.out.str();
    p.Take();
    const auto oe = p.session.ComposeWindows().front();
    p.session.ShellThread().Invoke([&] { p.session.Shell().Refresh(); });
    const plat::POINT button{232, 1060};  // its button, after the launcher
    p.commands.Input().Click(button);
    // Lets the session handle the click before minimised state and foreground are checked.
    p.session.SettleAll();
    EXPECT_TRUE(plat::IsIconic(oe.top));
    EXPECT_NE(plat::GetForegroundWindow(), oe.top);
    p.commands.Input().Click(button);
    p.session.SettleAll();
    EXPECT_FALSE(plat::IsIconic(oe.top));
    EXPECT_EQ(plat::GetForegroundWindow(), oe.top);
    // Typing after the restore still reaches Subject, showing the keyboard focus came back where
    // it was.
    ASSERT_EQ(p.Run("type 周报\ntext compose/Subject\n"), 0) << p.out.str();
    EXPECT_EQ(p.Take(), "ok\nok 1\n周报\n");

    plat::RECT r;
    plat::GetWindowRect(oe.top, r);
    // A point 100 pixels in and 8 down from the window's top edge grabs the caption; dragging by
    // (50, 30) must move the window's corner by exactly that much.
    const plat::POINT grab{r.left + 100, r.top + 8}, to{grab.x + 50, grab.y + 30};
    p.commands.Input().Press(grab, false);
    p.commands.Input().MoveTo(to);
    p.commands.Input().Release(to, false);
    plat::RECT moved;
    plat::GetWindowRect(oe.top, moved);
    EXPECT_EQ(moved.left, r.left + 50);
    EXPECT_EQ(moved.top, r.top + 30);
    EXPECT_EQ(plat::GetCapture(), nullptr);

    plat::RECT minimise, close;
    ASSERT_TRUE(plat::CaptionButtons(oe.top, minimise, close));
    // The caption-button rectangles are relative to the window, so the moved window's corner is
    // added to find the close box's centre on screen.
    p.commands.Input().Click({moved.left + (close.left + close.right) / 2,
                              moved.top + (close.top + close.bottom) / 2});
    ASSERT_EQ(p.Run("gone compose 2\n"), 0) << p.out.str();
}
