// The viewer in a real X server (Xvfb), driven by xdotool as a person would
// drive it: the launcher, a compose window, a click into its To field and
// typing there, while the script interface reads what arrived.
#include "tools/desktop/Viewer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "support/DesktopProgram.h"

namespace {

bool OnPath(const std::string& program) {
    std::string cmd = "command -v " + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// An X server of our own on a display number it picks itself.
class XServer {
public:
    ~XServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            if (fds[1] != 3) {
                dup2(fds[1], 3);
                close(fds[1]);
            }
            closefrom(4);
            std::string fd = "3";
            freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buf[32] = {};
        bool ok = poll(&p, 1, 30000) > 0 && read(fds[0], buf, sizeof buf - 1) > 0;
        close(fds[0]);
        if (!ok) return false;
        m_display = ":" + std::string(buf).substr(0, std::string(buf).find('\n'));
        return true;
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

std::string X(const std::string& display, const std::string& command) {
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* f = popen(full.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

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
    // The server takes clients a moment after it has named its display; one
    // that takes none (its display number clashing with a server this process
    // cannot see) is replaced by another.
    std::unique_ptr<XServer> server;
    for (int attempt = 0; attempt < 3 && !server; ++attempt) {
        auto candidate = std::make_unique<XServer>();
        if (!candidate->Start()) continue;
        for (int i = 0; i < 100; ++i) {
            if (!X(candidate->Display(), "xdotool getdisplaygeometry").empty()) {
                server = std::move(candidate);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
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
