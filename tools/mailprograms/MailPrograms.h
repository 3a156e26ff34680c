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

#include "monitor/Contracts/ComposeTarget.h"
#include "platform/window/sim/SimPrograms.h"
#include "platform/window/Window.h"

namespace mailprog {

using plat::HWND;

enum class Lang { Simplified, Traditional, English };

// Where the Outlook (or Word) version resource can be found.
enum class VersionSource {
    SearchPath,  // the bare "OUTLOOK.EXE" resolves
    AppPath,     // only through the App Paths registry key
    None,        // nowhere
};

struct ComposeOptions {
    Lang lang = Lang::Simplified;
    std::u16string title;        // empty: the program's usual compose title in that language
    bool meeting = false;        // a meeting request instead of a mail
    bool bccVisible = true;      // false: the Bcc row exists but is hidden
    bool bccRow = true;          // false: no Bcc field at all (Foxmail 1)
    std::u16string toCaption;    // empty: the usual "To" button caption
    std::u16string missingLink;  // a class name in the program's chain that is left out
    // Foxmail 7: plain "TFMZRichEdit" fields instead of the Unicode ones.
    bool plainFields = false;
    // Foxmail (TF_compose.UnicodeClass): the "发件人" button sits in the next panel.
    bool senderInNextPanel = false;
    // Outlook Express: control id of the first rich-edit field of the envelope.
    int oeFirstId = 1026;
    // Outlook: "#32770" straight under the first "AfxWndW" (no second level).
    bool flatAfx = false;
    // Outlook: a first "AfxWndW" branch whose dialog has no "To" button.
    bool decoyAfx = false;
    bool ribbon = true;  // Outlook: the ribbon chain down to "NetUIHWND"
    int version = 0;     // product major version; 0: Outlook 15, Word 11
    VersionSource versionSource = VersionSource::SearchPath;
    std::u16string subjectLabel;  // empty: the usual subject caption; "-": none
    int subjectEditLeft = 300;    // left edge of the subject edit, parent coordinates
    int fillers = 0;              // extra child windows in the envelope (or compose) window
    std::u16string processName;   // empty: the program's own
    // Where the window stands; left at -1: the program's usual place.
    int left = -1, top = -1;
};

// What a builder made; null where the program has no such window.
struct ComposeWindow {
    ClientKind kind = ClientKind::None;
    uint32_t processId = 0;
    HWND top = nullptr;           // the compose window
    HWND anchor = nullptr;        // what detection hands over (the scan's anchor)
    HWND hotKeyAnchor = nullptr;  // where the hot-key detector differs (Foxmail 1)
    HWND parent = nullptr;        // where the scan places its button
    HWND to = nullptr, cc = nullptr, bcc = nullptr;
    HWND netUi = nullptr;  // Outlook's ribbon target of the Bcc clicks
    HWND subjectLabel = nullptr, subjectEdit = nullptr;
    HWND body = nullptr;
};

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

    // Installs the version resource of a program as the options say.
    void SetProgramVersion(const std::u16string& exeName, int major, VersionSource source);

    // The windows are made on the calling thread, which owns them after.

    // The window brought to the front, as the user would.
    static void Bring(HWND hwnd);

private:
    MailDesktopOptions m_options;
    plat::SimDesktopProcesses m_procs;
    std::mutex m_lock;
    std::vector<std::pair<std::u16string, uint32_t>> m_pids;
};

// Outlook's major version for a client kind (2003 -> 11, 2007 -> 12, 2010 -> 14,
// 2013 -> 15, 2016 -> 16).
int OutlookVersionOfKind(ClientKind kind);

// The messages a fixture window received (empty for windows without a record).
const std::vector<plat::MessageRecord>& MessagesOf(HWND hwnd);

}  // namespace mailprog
