// standin-ctl: what a script asks of the windows on the screen from outside,
// as a console program in the same session. A window is named by its class
// and, optionally, its title; it is looked for among the visible top-level
// windows and their descendants.
//
//   standin-ctl wait SECONDS CLASS [TITLE]   waits until it is there; prints its handle
//   standin-ctl gone SECONDS CLASS [TITLE]   waits until it is not
//   standin-ctl rect CLASS [TITLE]           prints its screen rectangle:
//                                            "LEFT TOP RIGHT BOTTOM"
//   standin-ctl child ID CLASS [TITLE]       prints the screen rectangle of its
//                                            descendant with that control id
//   standin-ctl report CLASS                 asks a stand-in mail program's compose
//                                            window to write its fields' report
//   standin-ctl foreground                   prints the foreground window's class
//                                            and title
//
// Exit status 0 on success, 1 when the window is not there (or did not
// answer), 2 for a wrong command line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Text.h"
#include "platform/window/Window.h"
#include "tools/winstandins/ReportMessage.h"
#include "tools/winstandins/WideArguments.h"

namespace {

using plat::HWND;

struct Name {
    std::u16string cls;
    std::u16string title;
    bool anyTitle = true;
};

bool Matches(HWND h, const Name& n) {
    return plat::EqualsNoCase(plat::GetClassName(h), n.cls) &&
           (n.anyTitle || plat::GetWindowText(h) == n.title);
}

// Depth first, in z-order, visible windows only.
HWND FindIn(HWND parent, const Name& n) {
    for (HWND h = plat::GetWindow(parent, plat::GW_CHILD); h;
         h = plat::GetWindow(h, plat::GW_HWNDNEXT)) {
        if (!plat::IsWindowVisible(h)) continue;
        if (Matches(h, n)) return h;
        if (HWND inside = FindIn(h, n)) return inside;
    }
    return nullptr;
}

HWND Find(const Name& n) { return FindIn(plat::GetDesktopWindow(), n); }

HWND FindId(HWND parent, int id) {
    for (HWND h = plat::GetWindow(parent, plat::GW_CHILD); h;
         h = plat::GetWindow(h, plat::GW_HWNDNEXT)) {
        if (plat::GetDlgCtrlID(h) == id) return h;
        if (HWND inside = FindId(h, id)) return inside;
    }
    return nullptr;
}

int PrintRect(HWND h) {
    plat::RECT r;
    if (!h || !plat::GetWindowRect(h, r)) return 1;
    std::printf("%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

bool WaitFor(const Name& n, bool present, double seconds, HWND& found) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        found = Find(n);
        if ((found != nullptr) == present) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Name NameAt(const std::vector<std::u16string>& args, size_t at) {
    Name n;
    n.cls = args[at];
    if (args.size() > at + 1) {
        n.title = args[at + 1];
        n.anyTitle = false;
    }
    return n;
}

}  // namespace

int main() {
    const std::vector<std::u16string> args = standin::WideArguments();
    if (args.size() < 2) return 2;
    const std::u16string& command = args[1];
    if (command == u"foreground") {
        HWND h = plat::GetForegroundWindow();
        if (!h) return 1;
        std::printf("%s\t%s\n", plat::Utf16ToUtf8(plat::GetClassName(h)).c_str(),
                    plat::Utf16ToUtf8(plat::GetWindowText(h)).c_str());
        return 0;
    }
    HWND h = nullptr;
    if (command == u"wait" || command == u"gone") {
        if (args.size() < 4) return 2;
        const double seconds = std::atof(plat::Utf16ToUtf8(args[2]).c_str());
        const bool ok = WaitFor(NameAt(args, 3), command == u"wait", seconds, h);
        if (ok && h) std::printf("%lld\n", plat::HandleToInt(h));
        return ok ? 0 : 1;
    }
    if (command == u"child") {
        if (args.size() < 4) return 2;
        h = Find(NameAt(args, 3));
        return h ? PrintRect(FindId(h, std::atoi(plat::Utf16ToUtf8(args[2]).c_str()))) : 1;
    }
    if (args.size() < 3) return 2;
    h = Find(NameAt(args, 2));
    if (!h) return 1;
    if (command == u"rect") return PrintRect(h);
    if (command == u"report") {
        plat::LRESULT answer = 0;
        return plat::SendMessageTimeout(h, standin::WM_STANDIN_REPORT, 0, 0, 5000, answer) &&
                       answer == 1
                   ? 0
                   : 1;
    }
    return 2;
}
