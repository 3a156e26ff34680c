// The simulated desktop of one user session: a 1920 x 1080 screen whose work
// area leaves a task bar strip at the bottom, the shell "explorer.exe" with
// that task bar, and the mail programs as simulated processes under their
// real names, each on its own thread, opening compose windows on request.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/desktop/ProgramThread.h"
#include "tools/mailprograms/MailPrograms.h"

namespace qndesk {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080, kTaskbarHeight = 40;

// A compose window as asked for: `compose PROGRAM [VERSION] [LANG]`.
struct ComposeRequest {
    std::string program;  // outlook, word, foxmail, foxmail7, foxmail-old, flashmail, oe
    int version = 0;      // Outlook: 11, 12, 14, 15 (default), 16; Word: 11
    mailprog::Lang lang = mailprog::Lang::Simplified;
};
// Reads "outlook 15 en", "outlook 2013", "foxmail7 zh-TW"...; the reason in
// `error` when the words make no request.
std::optional<ComposeRequest> ParseComposeRequest(const std::vector<std::string>& words,
                                                  std::string& error);

class Taskbar;

class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Opens a compose window on its program's thread and brings it to the front
    // with the focus in its To field; null top on failure.
    mailprog::ComposeWindow OpenCompose(const ComposeRequest& request);
    // The compose window opened last, while it is still there.
    std::optional<mailprog::ComposeWindow> LastCompose() const;
    std::vector<mailprog::ComposeWindow> ComposeWindows() const;

    // The thread a window belongs to, when it is one of the session's programs.
    ProgramThread* ThreadOf(plat::HWND hwnd);
    // Runs a thread of the session's own (the monitor) under a process name.
    ProgramThread& AddProgram(const std::u16string& exeName, std::function<void()> body);
    // Waits until the thread of the window (or every thread) has handled what
    // was posted to it.
    void Settle(plat::HWND hwnd);
    void SettleAll();
    // Has every thread paint what waits for a repaint.
    void RepaintAll();

    mailprog::MailDesktop& Programs() { return m_programs; }
    // The shell's task bar; its methods run on the shell's thread.
    Taskbar& Shell() { return *m_taskbar; }
    ProgramThread& ShellThread() { return *m_threads.front(); }

private:
    ProgramThread& ThreadFor(const std::u16string& exeName);

    mailprog::MailDesktop m_programs;
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<ProgramThread>> m_threads;
    std::vector<mailprog::ComposeWindow> m_composes;
    std::unique_ptr<Taskbar> m_taskbar;
};

}  // namespace qndesk
