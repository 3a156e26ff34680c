#include "platform/Console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat {

namespace {

// The terminal's settings before and while the echo is off, for the signal
// handlers.
struct termios g_saved;
struct termios g_quiet;
volatile sig_atomic_t g_echoOff = 0;
// Shown again when a stopped program is continued.
std::string_view g_prompt;

const int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Puts the echo back, then lets the signal do what it would have done. A
// program stopped with Ctrl-Z and continued waits on for the password, with
// the echo off again.
void RestoreAndRaise(int sig) {
    const int saved = errno;
    const bool off = g_echoOff;
    if (off) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    g_echoOff = 0;
    struct sigaction previous;
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(sig, &byDefault, &previous);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // blocked while its handler runs
    ::raise(sig);
    // Only a stop comes back here.
    ::sigaction(sig, &previous, nullptr);
    if (off) {
        g_echoOff = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet);
        (void)!::write(STDERR_FILENO, g_prompt.data(), g_prompt.size());
    }
    errno = saved;
}

}  // namespace

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool ReadLineWithoutEcho(std::string_view prompt, std::string& line) {
    line.clear();
    if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
    struct sigaction previous[sizeof kRestoreSignals / sizeof kRestoreSignals[0]];
    struct sigaction restore = {};
    restore.sa_handler = RestoreAndRaise;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < sizeof kRestoreSignals / sizeof kRestoreSignals[0]; ++i)
        ::sigaction(kRestoreSignals[i], &restore, &previous[i]);

    g_prompt = prompt;
    g_quiet = g_saved;
    g_quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
    g_quiet.c_lflag |= ICANON;
    g_echoOff = 1;
    bool ok = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet) == 0;
    if (ok) {
        // Only now: what is typed after the prompt must not be echoed.
        std::fwrite(prompt.data(), 1, prompt.size(), stderr);
        std::fflush(stderr);
    }
    while (ok) {
        char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else if (c == '\n') {
            break;
        } else {
            line += c;
        }
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    g_echoOff = 0;
    for (size_t i = 0; i < sizeof kRestoreSignals / sizeof kRestoreSignals[0]; ++i)
        ::sigaction(kRestoreSignals[i], &previous[i], nullptr);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ok;
}

}  // namespace plat
