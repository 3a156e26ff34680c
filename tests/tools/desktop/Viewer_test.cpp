// The viewer in a real X server (Xvfb), driven by xdotool as a person would
// drive it: the launcher, a compose window, a click into its To field and
// typing there, while the script interface reads what arrived.
#include "tools/desktop/Viewer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <sstream>
#include <thread>

#include "support/DesktopProgram.h"
#include "support/XServer.h"

namespace {

using qntest::OnPath;
using qntest::X;
using qntest::XServer;

// The rectangle of a window in the `windows` reply, by its class.
bool RectOf(const qntest::ScriptReply& r, const std::string& cls, int& left, int& top) {
    for (const std::string& line : r.lines) {
        std::string needle = "\t" + cls + "\t";
        size_t at = line.find(needle);
        if (at == std::string::npos) continue;
        std::istringstream in(line.substr(at + needle.size()));
        return bool(in >> left >> top);
    }
    return false;
}

}  // namespace

TEST(Viewer, APersonsClicksAndKeysThroughXReachTheSimulatedDesktop) {
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "no X server can be started here: Xvfb or xdotool is not installed "
                        "(scripts/deps.sh installs both)";
    // A viewer that ended early must fail the test, not end it with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<XServer> server = XServer::Ready();
    if (!server)
        GTEST_SKIP() << "no X server can be started here: Xvfb did not come up or takes no clients";
    XServer& x = *server;

    qntest::ChildProcess desk;
    ASSERT_TRUE(
        desk.Start({QN_DESKTOP_PROGRAM, "--folder", QN_PROGRAM_DIR, "--view", "--script", "-"},
                   {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11"}));
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        window = X(x.Display(), "xdotool search --onlyvisible --name '^qn-desktop$'");
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << "the viewer's window did not appear on " << x.Display()
                                 << "; qn-desktop's status: " << desk.Wait(0);
    window = window.substr(0, window.find('\n'));
    auto click = [&](int x0, int y0) {
        X(x.Display(), "xdotool mousemove --window " + window + " " + std::to_string(x0) + " " +
                           std::to_string(y0) + " click 1");
    };

    // The launcher at the left of the task bar opens its menu. A window just
    // mapped may miss the first click, as it can on any X server: click again.
    // (A failed `wait` would end the script: `windows` looks without failing.)
    qntest::ScriptReply windows;
    int menuLeft = 0, menuTop = 0;
    bool open = false;
    for (int i = 0; i < 5 && !open; ++i) {
        click(40, 1060);
        for (int j = 0; j < 40 && !open; ++j) {
            windows = qntest::Ask(desk, "windows");
            open = RectOf(windows, "QnLauncherMenu", menuLeft, menuTop);
            if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(open) << "qn-desktop's status: " << desk.Wait(0);
    // Its second row: Outlook 2013.
    click(menuLeft + 100, menuTop + 4 + 30 + 15);
    ASSERT_EQ(qntest::Ask(desk, "wait compose 10").status, "ok");
    ASSERT_EQ(qntest::Ask(desk, "gone QnLauncherMenu 10").status, "ok");
    windows = qntest::Ask(desk, "windows");
    int left = 0, top = 0;
    ASSERT_TRUE(RectOf(windows, "rctrl_renwnd32", left, top));

    // A click into the Cc field (frame 1, caption 19, ribbon 120, row at 40),
    // then typing and a correction, all through X.
    click(left + 1 + 300, top + 20 + 120 + 40 + 12);
    X(x.Display(), "xdotool type --delay 20 'li@corvane.cnx'");
    X(x.Display(), "xdotool key BackSpace");
    qntest::ScriptReply cc;
    for (int i = 0; i < 50; ++i) {  // X delivers on its own time
        cc = qntest::Ask(desk, "text compose/Cc");
        if (cc.lines == std::vector<std::string>{"li@corvane.cn"}) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(cc.status, "ok 1");
    EXPECT_EQ(cc.lines, std::vector<std::string>{"li@corvane.cn"});
    EXPECT_EQ(qntest::Ask(desk, "text compose/To").status, "ok 0");

    EXPECT_EQ(qntest::Ask(desk, "quit").status, "ok");
    EXPECT_EQ(desk.Wait(10000), 0);
}
