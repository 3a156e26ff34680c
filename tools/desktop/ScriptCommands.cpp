/*
 * Reads a script line by line, parses each line and dispatches it to one command handler, which
 * acts on the desktop session through Targets (naming windows, controls and rows) and UserInput
 * (mouse and key input), then answers on the output stream. Each handler ends in Ok, Fail or
 * Query, so every reply starts with "ok" or "fail:". Handlers that change the desktop call
 * SettleAll before replying, so the next command sees the programs settled after the change. Run
 * holds the loop state: the echo, pace and interactive switches, and the quit flag that the quit
 * command sets.
 */
#include "tools/desktop/ScriptCommands.h"

#include <chrono>
#include <thread>

#include "monitor/Controls/BCMenu.h"
#include "platform/Text.h"
#include "platform/window/Screenshot.h"
#include "tools/desktop/Taskbar.h"

namespace qndesk {

using namespace plat;

namespace {

// Used when `wait` or `gone` gives no number of seconds as its second word.
constexpr double kDefaultWaitSeconds = 15;
// How often Wait checks the window again while the deadline has not passed.
constexpr int kPollMs = 50;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The window rectangle as "left top right bottom", the field that `windows` prints after the class
// name.
std::string Rect(HWND h) {
    RECT r;
    GetWindowRect(h, r);
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
}

// A menu caption as the user reads it: without the mnemonic marks.
std::u16string Readable(const std::u16string& text) {
    // Drops each ampersand that is followed by another character, and everything from the first
    // tab on. For example, "&Open\tCtrl+O" gives "Open", and "A&&B" gives "A&B", because the
    // second ampersand of the pair is itself followed by a character.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&') continue;
        if (text[i] == u'\t') break;
        out += text[i];
    }
    return out;
}

}  // namespace

// UserInput gets a callback that settles the window it just sent input to; the lambda holds the
// session by reference, so the session must outlive this object.
ScriptCommands::ScriptCommands(DesktopSession& session,
                               std::function<ProgramThread*()> productThread, std::ostream& out)
    : m_session(session),
      m_productThread(productThread),
      m_targets(session, productThread),
      m_input([&session](HWND h) { session.Settle(h); }),
      m_out(out) {}

int ScriptCommands::Run(std::istream& script) {
    std::string line;
    int number = 0;
    bool failed = false;
    while (std::getline(script, line)) {
        ++number;
        std::string error;
        // An empty error after no result means a blank or comment line, which is skipped without
        // any reply; a non-empty error is a line that cannot be read.
        auto parsed = ParseScriptLine(line, number, error);
        if (!parsed) {
            if (error.empty()) continue;
            Fail(error);
            failed = true;
            // A person typing keeps going after a failure; a script file returns 1 at once.
            if (m_interactive) continue;
            return 1;
        }
        // The echo drops trailing blanks and carriage returns from the line as read.
        if (m_echo) m_out << "> " << line.substr(0, line.find_last_not_of(" \t\r") + 1) << "\n";
        if (!Execute(*parsed)) {
            failed = true;
            if (!m_interactive) return 1;
        }
        // `quit` ends the loop after its "ok" reply and before any pause.
        if (m_quit) break;
        if (m_paceMs > 0) Sleep(m_paceMs);
    }
    return failed ? 1 : 0;
}

bool ScriptCommands::Ok(const std::string& note) {
    m_out << "ok" << (note.empty() ? "" : " " + note) << "\n" << std::flush;
    return true;
}

bool ScriptCommands::Fail(const std::string& why) {
    m_out << "fail: " << why << "\n" << std::flush;
    return false;
}

bool ScriptCommands::Query(const Lines& lines) {
    m_out << "ok " << lines.size() << "\n";
    for (const std::u16string& l : lines) m_out << Utf16ToUtf8(l) << "\n";
    m_out << std::flush;
    return true;
}

// Returns the fallback when the word is missing, and -1 when stod cannot read a number from it.
// Callers therefore treat any negative result as an error, so a negative number written in the
// script fails the same way.
double ScriptCommands::Seconds(const std::vector<std::string>& words, size_t at, double fallback) {
    if (words.size() <= at) return fallback;
    try {
        return std::stod(words[at]);
    } catch (...) {
        return -1;
    }
}

// Dispatches on the exact command word; the click kinds are 0 for a single click, 1 for a double
// click and 2 for a right click.
bool ScriptCommands::Execute(const ScriptLine& l) {
    const std::string& c = l.command;
    if (c == "compose") return Compose(l);
    if (c == "wait") return Wait(l, false);
    if (c == "gone") return Wait(l, true);
    if (c == "run") return RunFor(l);
    if (c == "click") return Click(l, 0);
    if (c == "dblclick") return Click(l, 1);
    if (c == "rclick") return Click(l, 2);
    if (c == "menu") return Menu(l);
    if (c == "type") return Type(l);
    if (c == "key") return Key(l);
    if (c == "text") return Text(l);
    if (c == "rows") return Rows(l);
    if (c == "windows") return Windows();
    if (c == "shot") return Shot(l);
    if (c == "close") return Close(l);
    if (c == "step") return Step(l);
    if (c == "quit") {
        m_quit = true;
        return Ok();
    }
    return Fail("line " + std::to_string(l.number) + ": unknown command " + c);
}

bool ScriptCommands::Compose(const ScriptLine& l) {
    std::string error;
    auto request = ParseComposeRequest(l.words, error);
    if (!request) return Fail(error);
    mailprog::ComposeWindow c = m_session.OpenCompose(*request);
    if (!c.top) return Fail("the compose window of " + request->program + " could not be made");
    return Ok();
}

// Resolve also accepts hidden windows, so this method checks visibility itself, both of the window
// and of the child when the name picks one. A name that does not resolve counts as not shown,
// which is what `gone` waits for.
bool ScriptCommands::Wait(const ScriptLine& l, bool forGone) {
    if (l.words.empty()) return Fail(std::string(forGone ? "gone" : "wait") + " needs a window");
    double limit = Seconds(l.words, 1, kDefaultWaitSeconds);
    if (limit < 0) return Fail("not a number of seconds: " + l.words[1]);
    const std::string& name = l.words[0];
    // For example, "wait login 2.5" sets a deadline 2500 ms ahead. The window is checked before
    // the deadline test, so one last check still runs once the deadline is reached.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(limit * 1000));
    for (;;) {
        Target t;
        std::string error;
        bool shown = m_targets.Resolve(name, t, error) && IsWindowVisible(t.window) &&
                     (!t.child || IsWindowVisible(t.child));
        // `wait` succeeds when the window is shown, and `gone` when it is not.
        if (shown != forGone) {
            m_session.SettleAll();
            return Ok();
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        Sleep(kPollMs);
    }
    // The message repeats the seconds as the script wrote them, or "15" for the default.
    std::string after = l.words.size() > 1 ? l.words[1] : "15";
    return Fail(name + (forGone ? " is still shown after " : " is not shown after ") + after +
                " s");
}

bool ScriptCommands::RunFor(const ScriptLine& l) {
    // The fallback of -1 makes a missing number fail, as a bad one does.
    double s = Seconds(l.words, 0, -1);
    if (s < 0) return Fail("run needs a number of seconds");
    Sleep(int(s * 1000));
    m_session.SettleAll();
    return Ok();
}

bool ScriptCommands::Click(const ScriptLine& l, int kind) {
    if (l.words.empty()) return Fail(l.command + " needs a target");
    Target t;
    std::string error;
    if (!m_targets.Resolve(l.words[0], t, error)) return Fail(error);
    // A click needs a shown top window; ClickPoint may scroll a list row into view before it gives
    // the point.
    if (!IsWindowVisible(t.window)) return Fail(l.words[0] + " is not shown");
    POINT p;
    if (!m_targets.ClickPoint(t, p, error)) return Fail(error);
    if (kind == 1)
        m_input.DoubleClick(p);
    else
        m_input.Click(p, kind == 2);
    m_session.SettleAll();
    return Ok();
}

bool ScriptCommands::Menu(const ScriptLine& l) {
    // Uses `rest` rather than the words, so that a caption may contain blanks.
    if (l.rest.empty()) return Fail("menu needs a caption");
    std::u16string caption = Utf8ToUtf16(l.rest);
    // The launcher's menu on the task bar.
    RECT r{};
    bool launcher = false;
    // The launcher's menu is tried first and on the shell's thread. The item's rectangle is
    // clicked at its centre, so a rectangle of 10,20,110,40 gives the point 60,30.
    m_session.ShellThread().Invoke([&] {
        launcher = m_session.Shell().OpenMenu() && m_session.Shell().MenuItemRect(caption, r);
    });
    if (launcher) {
        m_input.Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        m_session.SettleAll();
        return Ok();
    }
    // The product's popup menu.
    ProgramThread* product = m_productThread ? m_productThread() : nullptr;
    int state = 0;  // 0 no menu, 1 no such item, 2 greyed, 3 picked
    if (product) {
        product->Invoke([&] {
            BCMenu* menu = BCMenu::OpenMenu();
            if (!menu) return;
            state = 1;
            for (const BCMenu::Item& item : menu->Items()) {
                if (item.IsSeparator() || Readable(item.text) != caption) continue;
                // The first item whose readable caption matches decides the result; PickItem
                // returning false is reported as a greyed item.
                state = menu->PickItem(item.id) ? 3 : 2;
                return;
            }
        });
    }
    if (state == 0) return Fail("no menu is open");
    if (state == 1) return Fail("no item " + l.rest + " in the open menu");
    if (state == 2) return Fail("the item " + l.rest + " is greyed");
    m_session.SettleAll();
    return Ok();
}

bool ScriptCommands::Type(const ScriptLine& l) {
    // `rest` keeps the blanks inside the text, and a single quoted word arrives without its
    // quotes.
    if (!m_input.Type(Utf8ToUtf16(l.rest))) return Fail("no window has the keyboard focus");
    m_session.SettleAll();
    return Ok();
}

bool ScriptCommands::Key(const ScriptLine& l) {
    if (l.words.empty()) return Fail("key needs a key");
    // Each word is one key combination, sent and settled in turn. An unknown word stops the
    // command, but the keys before it have already been sent.
    for (const std::string& w : l.words) {
        auto combo = ParseKeyCombo(w);
        if (!combo) return Fail("unknown key " + w);
        if (!m_input.Key(*combo)) return Fail("no window has the keyboard focus");
        m_session.SettleAll();
    }
    return Ok();
}

bool ScriptCommands::Text(const ScriptLine& l) {
    if (l.words.empty()) return Fail("text needs a target");
    Target t;
    std::string error;
    Lines lines;
    if (!m_targets.Resolve(l.words[0], t, error) || !m_targets.Text(t, lines, error))
        return Fail(error);
    return Query(lines);
}

bool ScriptCommands::Rows(const ScriptLine& l) {
    if (l.words.empty()) return Fail("rows needs a list or tree");
    Target t;
    std::string error;
    Lines lines;
    if (!m_targets.Resolve(l.words[0], t, error) || !m_targets.Rows(t, lines, error))
        return Fail(error);
    return Query(lines);
}

bool ScriptCommands::Windows() {
    Lines lines;
    // Top-level windows are walked from the desktop's first child, and hidden ones are skipped.
    // Each line holds the title, class and rectangle, plus the script name when Targets knows one,
    // separated by tabs.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w)) continue;
        std::string line =
            Utf16ToUtf8(GetWindowText(w)) + "\t" + Utf16ToUtf8(GetClassName(w)) + "\t" + Rect(w);
        std::string name = m_targets.NameOf(w);
        if (!name.empty()) line += "\t" + name;
        lines.push_back(Utf8ToUtf16(line));
    }
    return Query(lines);
}

bool ScriptCommands::Shot(const ScriptLine& l) {
    if (l.words.empty()) return Fail("shot needs a file");
    HWND w = nullptr;
    // The window is optional; without it w stays null, which is also what Step passes for its
    // whole-desktop pictures.
    if (l.words.size() > 1) {
        w = m_targets.FindWindowNamed(l.words[1], true);
        if (!w) return Fail("no window " + l.words[1]);
    }
    // Settles and repaints first, so the picture shows the state that the earlier commands left.
    m_session.SettleAll();
    m_session.RepaintAll();
    if (!SaveScreenshot(w, Utf8ToUtf16(l.words[0]))) return Fail("cannot write " + l.words[0]);
    return Ok();
}

bool ScriptCommands::Close(const ScriptLine& l) {
    if (l.words.empty()) return Fail("close needs a window");
    HWND w = m_targets.FindWindowNamed(l.words[0], true);
    if (!w) return Fail("no window " + l.words[0]);
    // The message is posted, so the reply comes before the window has closed; a script can follow
    // it with `gone` to wait for the close.
    PostMessage(w, WM_CLOSE);
    m_session.SettleAll();
    return Ok();
}

bool ScriptCommands::Step(const ScriptLine& l) {
    if (!m_storyboard) return Fail("step needs --storyboard DIR");
    if (l.rest.empty()) return Fail("step needs a caption");
    m_session.SettleAll();
    m_session.RepaintAll();
    // NextFile names the picture before AddStep records that name and moves on to the next one.
    // Keeping the order of screenshot, then AddStep, pairs each caption with its own picture.
    std::string file = m_storyboard->Folder() + "/" + m_storyboard->NextFile();
    if (!SaveScreenshot(nullptr, Utf8ToUtf16(file))) return Fail("cannot write " + file);
    if (!m_storyboard->AddStep(l.rest)) return Fail("cannot write the storyboard's index");
    return Ok();
}

}  // namespace qndesk
