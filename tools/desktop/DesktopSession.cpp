/*
 * Builds one simulated user session. The constructor sets the screen, the work area and the
 * foreground lock, then starts the shell thread that owns the task bar. Each mail program gets its
 * own thread on first use, through ThreadFor. OpenCompose runs the program's window factory on
 * that thread, records the window, activates it and waits for the thread to settle. m_threads and
 * m_composes are shared under m_lock, and the shell's thread is always first in m_threads, which
 * ShellThread and the destructor rely on.
 */
#include "tools/desktop/DesktopSession.h"

#include <algorithm>

#include "platform/window/TestDesktop.h"
#include "platform/Sync.h"
#include "tools/desktop/Taskbar.h"

namespace qndesk {

using namespace plat;
using mailprog::ComposeOptions;
using mailprog::ComposeWindow;
using mailprog::Lang;

namespace {

// Maps a request's program word to the simulated executable it runs as. The three foxmail words
// share one exe, so ThreadFor gives them one thread.
struct ProgramKind {
    const char* name;
    const char16_t* exe;
};
constexpr ProgramKind kPrograms[] = {
    {"outlook", u"OUTLOOK.EXE"},  {"word", u"WINWORD.EXE"},        {"foxmail", u"Foxmail.exe"},
    {"foxmail7", u"Foxmail.exe"}, {"foxmail-old", u"Foxmail.exe"}, {"flashmail", u"FlashMail.exe"},
    {"oe", u"msimn.exe"},
};

// Linear search of kPrograms; returns null for an unknown word, which both ParseComposeRequest and
// OpenCompose check.
const ProgramKind* FindProgram(const std::string& name) {
    for (const ProgramKind& p : kPrograms)
        if (name == p.name) return &p;
    return nullptr;
}

// Outlook's and Word's product years as their major versions.
int VersionOf(const std::string& word) {
    static const std::pair<const char*, int> years[] = {
        {"2003", 11}, {"2007", 12}, {"2010", 14}, {"2013", 15}, {"2016", 16}};
    for (const auto& [year, major] : years)
        if (word == year) return major;
    // Besides the listed years, only one or two digits pass, so stoi cannot overflow: "15" gives
    // 15, while "123", "" and "v15" give 0.
    if (word.empty() || !std::all_of(word.begin(), word.end(), ::isdigit) || word.size() > 2)
        return 0;
    return std::stoi(word);
}

// Walks the window tree depth first and prunes at invisible windows. It paints only windows of
// `thread`, but still descends through other threads' windows, since a child can belong to another
// thread than its parent.
void RepaintTree(HWND h, uint32_t thread) {
    if (!(uint32_t(GetWindowLongPtr(h, GWL_STYLE)) & WS_VISIBLE)) return;
    if (GetWindowThreadProcessId(h, nullptr) == thread) UpdateWindow(h);
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) RepaintTree(c, thread);
}

}  // namespace

std::optional<ComposeRequest> ParseComposeRequest(const std::vector<std::string>& words,
                                                  std::string& error) {
    if (words.empty()) {
        error =
            "compose needs a program: outlook, word, foxmail, foxmail7, foxmail-old, "
            "flashmail or oe";
        return std::nullopt;
    }
    ComposeRequest r;
    r.program = words[0];
    if (!FindProgram(r.program)) {
        error = "unknown program " + r.program;
        return std::nullopt;
    }
    // Every word after the program is a language or a version, in any order. A later language
    // replaces an earlier one; a second version fails because r.version is already set. For
    // example, "outlook 2013 en" gives version 15 and English, and "outlook 15 16" fails on "16".
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "zh-CN") {
            r.lang = Lang::Simplified;
        } else if (w == "zh-TW") {
            r.lang = Lang::Traditional;
        } else if (w == "en") {
            r.lang = Lang::English;
        } else if (int v = VersionOf(w); v >= 11 && v <= 16 && !r.version) {
            r.version = v;
        } else {
            error = "unknown version or language " + w;
            return std::nullopt;
        }
    }
    // Checked after the loop, so the order of the words does not matter: "word 11" passes and
    // "foxmail 15" fails.
    if (r.version && r.program != "outlook" && r.program != "word") {
        error = "only outlook and word take a version";
        return std::nullopt;
    }
    return r;
}

// The session is numbered after the process: the monitor's single instance is
// per session, and two desktop sessions on one machine must not meet.
DesktopSession::DesktopSession()
    : m_programs(mailprog::MailDesktopOptions{false, false, true, CurrentProcessId()}) {
    SetScreenSize(kScreenWidth, kScreenHeight);
    // With a 40-pixel task bar, the work area is 1920 by 1040 at the origin.
    SetWorkArea({0, 0, kScreenWidth, kScreenHeight - kTaskbarHeight});
    // A person's desktop: a program in the background cannot take the keys.
    SetForegroundLock(true);
    // The first thread created, so it stays m_threads.front(), which ShellThread and the
    // destructor use.
    ProgramThread& explorer = ThreadFor(u"explorer.exe");
    // The Taskbar is built on the shell thread, so its windows belong to that thread and to the
    // explorer.exe process.
    explorer.Invoke(
        [this, &explorer] { m_taskbar = std::make_unique<Taskbar>(*this, explorer.ProcessId()); });
}

DesktopSession::~DesktopSession() {
    // The threads are taken out under the lock and stopped without it, so a stopping thread that
    // calls back into the session cannot wait on m_lock while this thread joins it.
    std::vector<std::unique_ptr<ProgramThread>> threads;
    {
        std::lock_guard<std::mutex> l(m_lock);
        threads.swap(m_threads);
    }
    // The task bar goes with the shell's thread; the last threads started stop first.
    if (!threads.empty()) threads.front()->Invoke([this] { m_taskbar.reset(); });
    for (auto it = threads.rbegin(); it != threads.rend(); ++it) (*it)->Stop();
}

// Reuses a running thread for the exe. Otherwise it registers the process with m_programs and
// starts a plain message-loop thread. Ended threads stay in m_threads, and a new one is added
// beside them.
ProgramThread& DesktopSession::ThreadFor(const std::u16string& exeName) {
    std::lock_guard<std::mutex> l(m_lock);
    for (auto& t : m_threads)
        if (t->ExeName() == exeName && t->Running()) return *t;
    uint32_t pid = m_programs.Process(exeName);
    m_threads.push_back(std::make_unique<ProgramThread>(exeName, pid));
    m_threads.back()->Start();
    return *m_threads.back();
}

ProgramThread& DesktopSession::AddProgram(const std::u16string& exeName,
                                          std::function<void()> body) {
    // The monitor runs under the session's own pid (OwnPid), not a newly registered process.
    uint32_t pid = exeName == u"QuillnetM-PluginMonitor.exe" ? m_programs.Processes().OwnPid()
                                                             : m_programs.Process(exeName);
    auto t = std::make_unique<ProgramThread>(exeName, pid);
    ProgramThread& ref = *t;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_threads.push_back(std::move(t));
    }
    // Started after the lock is released; Start returns once the thread is ready, while the body
    // goes on running on the thread.
    ref.Start(std::move(body));
    return ref;
}

ComposeWindow DesktopSession::OpenCompose(const ComposeRequest& request) {
    const ProgramKind* kind = FindProgram(request.program);
    // An unknown program gives a default ComposeWindow, whose null top marks failure.
    if (!kind) return {};
    ComposeOptions o;
    o.lang = request.lang;
    o.version = request.version;
    // The subject field lines up with the recipient fields, the button between.
    o.subjectEditLeft = 100;
    // Counts every window ever opened, closed ones included, so the cascade keeps moving even
    // after windows close.
    size_t n;
    {
        std::lock_guard<std::mutex> l(m_lock);
        n = m_composes.size();
    }
    // Each new window a little down and right of the one before.
    int step = int(n % 6) * 36;
    ProgramThread& thread = ThreadFor(kind->exe);
    ComposeWindow c;
    // The factory runs on the program's thread, so the new windows belong to that thread and
    // process.
    thread.Invoke([&] {
        const std::string& p = request.program;
        if (p == "outlook") {
            o.left = 100 + step, o.top = 30 + step;
            c = m_programs.Outlook(o);
        } else if (p == "word") {
            o.left = 140 + step, o.top = 50 + step;
            c = m_programs.Word(o);
        } else if (p == "foxmail") {
            o.left = 760 + step, o.top = 90 + step;
            c = m_programs.Foxmail1(o);
        } else if (p == "foxmail7") {
            o.left = 820 + step, o.top = 70 + step;
            c = m_programs.Foxmail7(o);
        } else if (p == "foxmail-old") {
            o.left = 760 + step, o.top = 110 + step;
            c = m_programs.Foxmail0(o);
        } else if (p == "flashmail") {
            o.left = 1040 + step, o.top = 160 + step;
            c = m_programs.FlashMail(o);
        } else {
            o.left = 980 + step, o.top = 140 + step;
            c = m_programs.OutlookExpress(o);
        }
    });
    // A failed open is neither recorded nor activated.
    if (!c.top) return c;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_composes.push_back(c);
    }
    // The user started the program: its window comes to the front, with the
    // focus in its first field.
    ActivateByUser(c.top);
    // SetFocus runs on the thread that owns the To field.
    if (c.to) thread.Invoke([&c] { SetFocus(c.to); });
    // Waits until the thread has handled the activation and focus messages, so the caller sees the
    // window settled.
    thread.Settle();
    return c;
}

std::optional<ComposeWindow> DesktopSession::LastCompose() const {
    std::lock_guard<std::mutex> l(m_lock);
    // Newest first, skipping windows that are already destroyed.
    for (auto it = m_composes.rbegin(); it != m_composes.rend(); ++it)
        if (IsWindow(it->top)) return *it;
    return std::nullopt;
}

std::vector<ComposeWindow> DesktopSession::ComposeWindows() const {
    std::lock_guard<std::mutex> l(m_lock);
    std::vector<ComposeWindow> open;
    // Keeps opening order and drops destroyed windows.
    for (const ComposeWindow& c : m_composes)
        if (IsWindow(c.top)) open.push_back(c);
    return open;
}

ProgramThread* DesktopSession::ThreadOf(HWND hwnd) {
    uint32_t tid = GetWindowThreadProcessId(hwnd, nullptr);
    // A thread id of 0 means the handle is no longer a window.
    if (!tid) return nullptr;
    std::lock_guard<std::mutex> l(m_lock);
    for (auto& t : m_threads)
        if (t->ThreadId() == tid && t->Running()) return t.get();
    return nullptr;
}

void DesktopSession::Settle(HWND hwnd) {
    // Does nothing for windows that do not belong to one of the session's running threads.
    if (ProgramThread* t = ThreadOf(hwnd)) t->Settle();
}

void DesktopSession::SettleAll() {
    // The pointers are copied under the lock and used without it, since each Settle can wait up to
    // its timeout. The threads are removed only in the destructor, so the pointers stay valid
    // here.
    std::vector<ProgramThread*> threads;
    {
        std::lock_guard<std::mutex> l(m_lock);
        for (auto& t : m_threads) threads.push_back(t.get());
    }
    for (ProgramThread* t : threads)
        if (t->Running()) t->Settle();
}

void DesktopSession::RepaintAll() {
    // The task bar is refreshed first, on the shell thread that owns it.
    ShellThread().Invoke([this] { m_taskbar->Refresh(); });
    std::vector<ProgramThread*> threads;
    {
        std::lock_guard<std::mutex> l(m_lock);
        for (auto& t : m_threads) threads.push_back(t.get());
    }
    for (ProgramThread* t : threads) {
        if (!t->Running()) continue;
        // Each thread walks every top-level window but paints only its own, via RepaintTree.
        t->Invoke([] {
            uint32_t self = CurrentThreadId();
            for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                RepaintTree(w, self);
        });
    }
}

}  // namespace qndesk
