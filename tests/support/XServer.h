// An X server of the test's own (Xvfb) for the viewer, and xdotool to drive it
// as a person would.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace qntest {

inline bool OnPath(const std::string& program) {
    std::string cmd = "command -v " + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a command against the display; its standard output.
inline std::string X(const std::string& display, const std::string& command) {
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* f = popen(full.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// An X server on a display number it picks itself.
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

    // A server that takes clients, or null. The server takes clients a moment
    // after it has named its display; one that takes none (its display number
    // clashing with a server this process cannot see) is replaced by another.
    static std::unique_ptr<XServer> Ready() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto candidate = std::make_unique<XServer>();
            if (!candidate->Start()) continue;
            for (int i = 0; i < 100; ++i) {
                if (!X(candidate->Display(), "xdotool getdisplaygeometry").empty())
                    return candidate;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return nullptr;
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace qntest
