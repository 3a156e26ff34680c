#include "platform/Console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat {

namespace {

// The terminal's settings while the echo is off, for the signal handlers.
struct termios g_saved;
volatile sig_atomic_t g_echoOff = 0;

const int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Puts the echo back, then lets the signal do what it would have done.
void RestoreAndRaise(int sig) {
    if (g_echoOff) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    g_echoOff = 0;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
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

    struct termios quiet = g_saved;
    quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
    quiet.c_lflag |= ICANON;
    g_echoOff = 1;
    bool ok = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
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
