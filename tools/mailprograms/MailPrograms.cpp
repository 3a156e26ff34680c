/*
 * Builds the compose windows on the simulated desktop. Each program's layout function receives a
 * SimPartMaker tied to that program's simulated process. The layout calls Make once per part, and
 * Make creates a ForeignEdit for edit fields and a ForeignWindow for everything else. Processes
 * are made once per executable name, found case-insensitively under a lock. Building Word or
 * Outlook first installs a version resource, which the destructor clears before it resets the
 * desktop when the options ask.
 */
#include "tools/mailprograms/MailPrograms.h"

#include "platform/Text.h"
#include "platform/window/TestDesktop.h"
#include "tools/mailprograms/ComposeParts.h"
#include "tools/mailprograms/ForeignWindow.h"

namespace mailprog {

using namespace plat;

namespace {

// The parts of one simulated process: a window of ours for each, a field
// that is typed in for each edit field; each keeps a record of what it gets.
class SimPartMaker : public PartMaker {
public:
    SimPartMaker(uint32_t pid, bool record) : m_pid(pid), m_record(record) {}

    HWND Make(HWND parent, std::u16string_view cls, std::u16string_view title, const RECT& r,
              bool visible, const PartStyle& style, Field field, int id) override {
        // Only the Body field gets a multiline edit; the other fields are single-line.
        Window* w = field != Field::None
                        ? static_cast<Window*>(new ForeignEdit(field == Field::Body))
                        : new ForeignWindow(style);
        CREATESTRUCT cs;
        cs.className = cls;
        cs.title = title;
        // A part with a parent is a child window; a part without one is a top-level popup with a
        // caption.
        cs.style = (parent ? WS_CHILD : WS_POPUP | WS_CAPTION) | (visible ? WS_VISIBLE : 0);
        cs.x = r.left;
        cs.y = r.top;
        cs.cx = r.Width();
        cs.cy = r.Height();
        cs.parent = parent;
        cs.id = id;
        // The window is created inside the scope made for m_pid.
        plat::WindowProcessScope inProcess(m_pid);
        HWND h = w->Create(cs);
        if (!h) {
            // A window that failed to create is deleted here, and the layout gets nullptr.
            delete w;
            return nullptr;
        }
        // The record starts once the window stands: tests look at what came after.
        if (m_record) plat::RecordMessages(*w, true);
        return h;
    }

private:
    uint32_t m_pid;
    bool m_record;
};

}  // namespace

const std::vector<MessageRecord>& MessagesOf(HWND hwnd) {
    // A handle with no Window object gets this shared empty list, which stays valid for as long as
    // the caller keeps the reference.
    static const std::vector<MessageRecord> none;
    Window* w = Window::FromHandle(hwnd);
    return w ? plat::Messages(*w) : none;
}

MailDesktop::MailDesktop(MailDesktopOptions options)
    : m_options(options), m_procs(u"QuillnetM-PluginMonitor.exe", options.sessionId) {
    // The manual clock starts at 0.
    if (m_options.handDrivenClock) SetManualClock(0);
}

MailDesktop::~MailDesktop() {
    // Version resources are cleared before the desktop is reset.
    ClearProgramVersions();
    if (m_options.resetOnExit) ResetDesktop();
}

uint32_t MailDesktop::Process(const std::u16string& exeName) {
    // The lock lets concurrent first calls for the same name create only one process.
    std::lock_guard<std::mutex> l(m_lock);
    for (const auto& [name, pid] : m_pids)
        if (EqualsNoCase(name, exeName)) return pid;
    uint32_t pid = m_procs.Add(exeName, m_options.sessionId);
    m_pids.emplace_back(exeName, pid);
    return pid;
}

void MailDesktop::Bring(HWND hwnd) { SetForegroundWindow(hwnd); }

ComposeWindow MailDesktop::Build(ComposeWindow (*layout)(PartMaker&, const ComposeOptions&),
                                 const std::u16string& program, const ComposeOptions& o) {
    // ComposeOptions.processName, when set, replaces the program's executable name as the process.
    uint32_t pid = Process(o.processName.empty() ? program : o.processName);
    SimPartMaker maker(pid, m_options.recordMessages);
    ComposeWindow c = layout(maker, o);
    // The process id is set after the layout returns.
    c.processId = pid;
    return c;
}

ComposeWindow MailDesktop::Foxmail0(const ComposeOptions& o) {
    return Build(LayoutFoxmail0, u"Foxmail.exe", o);
}
ComposeWindow MailDesktop::Foxmail1(const ComposeOptions& o) {
    return Build(LayoutFoxmail1, u"Foxmail.exe", o);
}
ComposeWindow MailDesktop::Foxmail7(const ComposeOptions& o) {
    return Build(LayoutFoxmail7, u"Foxmail.exe", o);
}
ComposeWindow MailDesktop::FlashMail(const ComposeOptions& o) {
    return Build(LayoutFlashMail, u"FlashMail.exe", o);
}
ComposeWindow MailDesktop::OutlookExpress(const ComposeOptions& o) {
    return Build(LayoutOutlookExpress, u"msimn.exe", o);
}

ComposeWindow MailDesktop::Word(const ComposeOptions& o) {
    // A version of 0 in the options falls back to 11.
    SetProgramVersion(u"WINWORD.EXE", o.version ? o.version : 11, o.versionSource);
    return Build(LayoutWord, u"WINWORD.EXE", o);
}

ComposeWindow MailDesktop::Outlook(const ComposeOptions& o) {
    // A version of 0 in the options falls back to 15.
    SetProgramVersion(u"OUTLOOK.EXE", o.version ? o.version : 15, o.versionSource);
    return Build(LayoutOutlook, u"OUTLOOK.EXE", o);
}

ComposeWindow MailDesktop::ForKind(ClientKind kind, ComposeOptions o) {
    switch (kind) {
        case ClientKind::FoxmailOld:
            return Foxmail0(o);
        case ClientKind::Foxmail:
            return Foxmail1(o);
        case ClientKind::Foxmail7:
            return Foxmail7(o);
        case ClientKind::FlashMail:
            return FlashMail(o);
        case ClientKind::OutlookExpress:
            return OutlookExpress(o);
        case ClientKind::WordOutlook2003:
        case ClientKind::Outlook2007:
        case ClientKind::Outlook2010:
        case ClientKind::Outlook2013:
        case ClientKind::Outlook2016:
            // WordOutlook2003 and the four later kinds are all built by Outlook(), each with the
            // version its kind maps to.
            o.version = OutlookVersionOfKind(kind);
            return Outlook(o);
        default:
            // An unknown kind yields an empty ComposeWindow and creates no process.
            return {};
    }
}

}  // namespace mailprog
