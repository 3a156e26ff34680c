// The installed quillnet run as a user runs it: with its standard input given
// and its standard output and error kept apart, or on a pseudo-terminal that a
// test reads and types into.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace qntest {

inline std::string QuillnetProgram() { return std::string(QN_PROGRAM_DIR) + "/quillnet"; }

struct QuillnetResult {
    int exitCode = -1;  // -1 when it was not started or ended by a signal
    std::string out;
    std::string err;
};

// Runs `program` (quillnet unless named) with the arguments, `input` as its
// whole standard input.
inline QuillnetResult RunQuillnet(const std::vector<std::string>& args,
                                  const std::string& input = "",
                                  const std::string& program = QuillnetProgram()) {
    QuillnetResult result;
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (started == 0 && !input.empty()) {
        // Small inputs only: a pipe holds them whole before the program reads.
        (void)!::write(in[1], input.data(), input.size());
    }
    ::close(in[1]);
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (started == 0 && open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buf[65536];
            const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            } else {
                sinks[k]->append(buf, size_t(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    if (started != 0) return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// quillnet with a pseudo-terminal as its standard input, output and error.
class PtyQuillnet {
public:
    explicit PtyQuillnet(const std::vector<std::string>& args) {
        std::vector<std::string> all{QuillnetProgram()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        struct winsize size = {24, 120, 0, 0};
        m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
        if (m_pid == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~PtyQuillnet() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_master >= 0) ::close(m_master);
    }
    PtyQuillnet(const PtyQuillnet&) = delete;
    PtyQuillnet& operator=(const PtyQuillnet&) = delete;

    bool Started() const { return m_pid > 0 && m_master >= 0; }
    pid_t Pid() const { return m_pid; }
    int Master() const { return m_master; }
    // Everything the terminal showed so far.
    const std::string& Screen() const { return m_screen; }

    // Reads until the screen holds `text`; false when the program ended (or
    // stayed silent past the guard that keeps a hung program from hanging
    // the test) first.
    bool WaitFor(const std::string& text) {
        while (m_screen.find(text) == std::string::npos)
            if (!ReadSome(kSilenceLimitMs)) return false;
        return true;
    }
    // Reads for at most `ms` milliseconds; false at the end of the output or
    // of the program.
    bool ReadSome(int ms) {
        struct pollfd p = {m_master, POLLIN, 0};
        const int r = ::poll(&p, 1, ms);
        if (r < 0) return errno == EINTR;
        // Silence from a program that has ended is its end, even while a
        // process it left behind keeps the terminal open.
        if (r == 0 && !m_ended && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
        if (r == 0) return !m_ended && ms < kSilenceLimitMs;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) return false;  // EIO once the program closed the terminal
        m_screen.append(buf, size_t(n));
        return true;
    }
    void Type(const std::string& text) { (void)!::write(m_master, text.data(), text.size()); }
    // Reads the rest of the output, then its exit code (-1 for a signal).
    int Finish() {
        while (ReadSome(kSilenceLimitMs)) {
        }
        return Wait();
    }
    int Wait() {
        if (!m_ended) {
            while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
            }
            m_ended = true;
        }
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }
    int TermSignal() const { return m_ended && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }

private:
    static constexpr int kSilenceLimitMs = 60000;
    pid_t m_pid = -1;
    int m_master = -1;
    int m_status = 0;
    bool m_ended = false;
    std::string m_screen;
};

}  // namespace qntest
