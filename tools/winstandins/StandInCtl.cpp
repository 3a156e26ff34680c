// standin-ctl: what a script asks of the windows on the screen from outside,
// as a console program in the same session:
//
//   standin-ctl wait CLASS [SECONDS]   waits for a visible top-level window of
//                                      that class; prints its handle
//   standin-ctl gone CLASS [SECONDS]   waits until none is visible
//   standin-ctl rect CLASS             prints its screen rectangle:
//                                      "LEFT TOP RIGHT BOTTOM"
//   standin-ctl report CLASS           asks a stand-in mail program's compose
//                                      window to write its fields' report
//   standin-ctl foreground             prints the foreground window's class
//
// Exit status 0 on success, 1 when the window is not there (or did not
// answer), 2 for a wrong command line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Text.h"
#include "platform/window/Window.h"
#include "tools/winstandins/ReportMessage.h"

namespace {

using plat::HWND;

HWND VisibleTop(const std::u16string& cls) {
    for (HWND h = plat::FindWindowEx(nullptr, nullptr, cls.c_str(), nullptr); h;
         h = plat::FindWindowEx(nullptr, h, cls.c_str(), nullptr))
        if (plat::IsWindowVisible(h)) return h;
    return nullptr;
}

// Waits until the window is there (or gone); false on time-out.
bool WaitFor(const std::u16string& cls, bool present, double seconds, HWND& found) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        found = VisibleTop(cls);
        if ((found != nullptr) == present) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string command = argv[1];
    if (command == "foreground") {
        HWND h = plat::GetForegroundWindow();
        std::printf("%s\n", plat::Utf16ToUtf8(h ? plat::GetClassName(h) : u"").c_str());
        return h ? 0 : 1;
    }
    if (argc < 3) return 2;
    const std::u16string cls = plat::Utf8ToUtf16(argv[2]);
    const double seconds = argc > 3 ? std::atof(argv[3]) : 0;
    HWND h = nullptr;
    if (command == "wait" || command == "gone") {
        const bool ok = WaitFor(cls, command == "wait", seconds, h);
        if (ok && h) std::printf("%lld\n", plat::HandleToInt(h));
        return ok ? 0 : 1;
    }
    h = VisibleTop(cls);
    if (!h) return 1;
    if (command == "rect") {
        plat::RECT r;
        if (!plat::GetWindowRect(h, r)) return 1;
        std::printf("%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
        return 0;
    }
    if (command == "report") {
        plat::LRESULT answer = 0;
        return plat::SendMessageTimeout(h, standin::WM_STANDIN_REPORT, 0, 0, 5000, answer) &&
                       answer == 1
                   ? 0
                   : 1;
    }
    return 2;
}
