// qn-desktop as a child process of a test: started with its options and a
// script on its standard input, one command at a time, each reply read back
// ("ok", "ok N" and its N lines, or "fail: ..."), stopped when the object goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace qntest {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `env` entries ("DISPLAY=:5") come on top of this process's environment.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // Nothing else of the test's: a client with a thousand inherited
        // descriptors gets sockets above what Xlib can wait on.
        posix_spawn_file_actions_addclosefrom_np(&fa, 3);
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) envs.push_back(*e);
        for (const std::string& e : env) envs.push_back(e);
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (std::string& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        int rc = posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (rc != 0) m_pid = 0;
        return rc == 0;
    }

    bool Send(const std::string& line) {
        std::string l = line + "\n";
        return write(m_in, l.data(), l.size()) == ssize_t(l.size());
    }
    // Ends the script (standard input closed).
    void CloseInput() {
        if (m_in >= 0) close(m_in);
        m_in = -1;
    }

    // One line of output; false at its end or after `timeoutMs`.
    bool ReadLine(std::string& line, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               deadline - std::chrono::steady_clock::now())
                               .count());
            if (left <= 0) return false;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) return false;
            char buf[4096];
            ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0) return false;
            m_buffer.append(buf, size_t(n));
        }
    }

    // Waits for the end; the exit status, or -1 when it did not end in time.
    int Wait(int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_pid) {
            int status = 0;
            pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            usleep(20000);
        }
        return -1;
    }

    void Stop() {
        CloseInput();
        if (m_pid) {
            kill(m_pid, SIGTERM);
            if (Wait(3000) == -1 && m_pid) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
            m_pid = 0;
        }
        if (m_out >= 0) close(m_out);
        m_out = -1;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

// A reply of the script interface: its first line and the lines that follow
// an "ok N".
struct ScriptReply {
    std::string status;
    std::vector<std::string> lines;
};

inline ScriptReply Ask(ChildProcess& p, const std::string& command, int timeoutMs = 20000) {
    ScriptReply r;
    if (!p.Send(command) || !p.ReadLine(r.status, timeoutMs)) {
        r.status = "(no reply)";
        return r;
    }
    if (r.status.rfind("ok ", 0) == 0) {
        int n = std::stoi(r.status.substr(3));
        for (int i = 0; i < n; ++i) {
            std::string l;
            if (!p.ReadLine(l, timeoutMs)) break;
            r.lines.push_back(l);
        }
    }
    return r;
}

}  // namespace qntest
