// The compose windows of the supported mail programs, built on the simulated
// desktop under their real class names, titles, captions and child orders,
// each owned by a simulated process of its program, and usable as a person
// uses them: recipient fields, a subject line and a body to click into and
// type in. The detection and recipient tests build them, and so does the
// desktop session (qn-desktop), each program on its own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/SimProcessTable.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/Window.h"
#include "tools/mailprograms/ComposeLayouts.h"

namespace mailprog {

struct MailDesktopOptions {
    bool handDrivenClock = true;  // tests drive the clock; the desktop session runs in real time
    bool recordMessages = true;   // each fixture window keeps what it received
    bool resetOnExit = true;      // leave a clean desktop behind
    uint32_t sessionId = 1;       // the user session of every process on the desktop
};

// The desktop with the mail programs' processes; leaves a clean desktop behind.
class MailDesktop {
public:
    explicit MailDesktop(MailDesktopOptions options = {});
    ~MailDesktop();
    MailDesktop(const MailDesktop&) = delete;
    MailDesktop& operator=(const MailDesktop&) = delete;

    plat::SimDesktopProcesses& Processes() { return m_procs; }
    // The process of a program (made on first use); safe from any thread.
    uint32_t Process(const std::u16string& exeName);

    ComposeWindow Foxmail0(const ComposeOptions& o = {});        // "TF_compose"
    ComposeWindow Foxmail1(const ComposeOptions& o = {});        // "TF_compose.UnicodeClass"
    ComposeWindow Foxmail7(const ComposeOptions& o = {});        // "TFoxComposeForm.UnicodeClass"
    ComposeWindow FlashMail(const ComposeOptions& o = {});       // "Netease NxMail WriteMailForm"
    ComposeWindow OutlookExpress(const ComposeOptions& o = {});  // "ATH_Note"
    ComposeWindow Word(const ComposeOptions& o = {});            // "OpusApp" with its envelope
    ComposeWindow Outlook(const ComposeOptions& o = {});         // "rctrl_renwnd32"
    // By client kind (Word or Outlook 2003 and the later Outlook kinds are
    // Outlook of their version).
    ComposeWindow ForKind(ClientKind kind, ComposeOptions o = {});

    // Installs the version resource of a program as the options say: on the
    // simulated desktop as a simulated resource, on the system's window system
    // by putting the stand-in program of that version where the system finds
    // it (sim/ and win32/ hold the two).
    void SetProgramVersion(const std::u16string& exeName, int major, VersionSource source);
    // Takes every version put so far away again (the desktop does on leaving).
    void ClearProgramVersions();

    // The windows are made on the calling thread, which owns them after.

    // The window brought to the front, as the user would.
    static void Bring(HWND hwnd);

private:
    ComposeWindow Build(ComposeWindow (*layout)(PartMaker&, const ComposeOptions&),
                        const std::u16string& program, const ComposeOptions& o);

    MailDesktopOptions m_options;
    plat::SimDesktopProcesses m_procs;
    std::mutex m_lock;
    std::vector<std::pair<std::u16string, uint32_t>> m_pids;
};

// The messages a fixture window received (empty for windows without a record).
const std::vector<plat::MessageRecord>& MessagesOf(HWND hwnd);

}  // namespace mailprog
