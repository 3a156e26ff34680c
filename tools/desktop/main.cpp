// qn-desktop: the product beside the mail programs on the simulated desktop,
// driven by a script, shown in a window of the X display, or both.
//
//   qn-desktop --folder DIR [--script FILE|-] [--view [--close]] [--pace MS] [--storyboard DIR]
//              [--echo]
//
// Watched (--view), the window stays when the script is done, for the person
// to look at, unless --close says it goes with the script.
//
// A script file stops at its first failed command; commands read from the
// standard input (`-`) print "fail: ..." and the session goes on.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/File.h"
#include "platform/Text.h"
#include "tools/desktop/DesktopSession.h"
#include "tools/desktop/MonitorProcess.h"
#include "tools/desktop/ScriptCommands.h"
#include "tools/desktop/Storyboard.h"
#include "tools/desktop/Viewer.h"

namespace {

struct Options {
    std::string folder, script, storyboard;
    bool view = false, echo = false, close = false;
    int paceMs = 0;
};

int Usage(const char* why) {
    std::cerr << "qn-desktop: " << why << "\n"
              << "usage: qn-desktop --folder DIR [--script FILE|-] [--view [--close]] [--pace MS] "
                 "[--storyboard DIR] [--echo]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string pace;
        if (a == "--folder") {
            if (!value(o.folder)) return Usage("--folder needs a folder");
        } else if (a == "--script") {
            if (!value(o.script)) return Usage("--script needs a file or -");
        } else if (a == "--storyboard") {
            if (!value(o.storyboard)) return Usage("--storyboard needs a folder");
        } else if (a == "--echo") {
            o.echo = true;
        } else if (a == "--view") {
            o.view = true;
        } else if (a == "--close") {
            o.close = true;
        } else if (a == "--pace") {
            if (!value(pace) || pace.find_first_not_of("0123456789") != std::string::npos)
                return Usage("--pace needs milliseconds");
            o.paceMs = std::stoi(pace);
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    if (o.folder.empty()) return Usage("--folder is missing");
    if (!plat::DirectoryExists(plat::Utf8ToUtf16(o.folder)))
        return Usage("the program folder does not exist");
    if (o.script.empty() && !o.view) return Usage("nothing to do: give --script or --view");

    std::ifstream file;
    std::istream* script = nullptr;
    if (o.script == "-") {
        script = &std::cin;
    } else if (!o.script.empty()) {
        file.open(o.script);
        if (!file) return Usage(("cannot read " + o.script).c_str());
        script = &file;
    }
    std::unique_ptr<qndesk::Storyboard> board;
    if (!o.storyboard.empty()) {
        plat::CreateDirectories(plat::Utf8ToUtf16(o.storyboard));
        board = std::make_unique<qndesk::Storyboard>(o.storyboard);
    }

    qndesk::DesktopSession session;
    // The monitor, as the service starts it in the user's session.
    qndesk::MonitorProcess monitor(session, plat::Utf8ToUtf16(o.folder));
    monitor.Start();
    qndesk::ScriptCommands commands(
        session, [&monitor] { return monitor.Thread(); }, std::cout);
    commands.SetPace(o.paceMs);
    commands.SetEcho(o.echo);
    // Commands from the standard input come from a person (or a program
    // acting as one), who reads a failure and goes on.
    commands.SetInteractive(o.script == "-");
    commands.SetStoryboard(board.get());

    if (!o.view) return commands.Run(*script);

    qndesk::Viewer viewer(session, commands.Input());
    std::string error;
    if (!viewer.Open(error)) {
        std::cerr << "qn-desktop: " << error << "\n";
        return 3;
    }
    std::atomic<bool> stop{false}, played{false};
    std::atomic<int> result{0};
    std::thread player;
    if (script) {
        player = std::thread([&] {
            result = commands.Run(*script);
            played = true;
            // A failed script, or `quit`, ends the session; otherwise the person watching does.
            if (result != 0 || commands.QuitAsked() || o.close) stop = true;
        });
    }
    viewer.Run(stop);
    if (player.joinable() && !played) {
        // The window was closed while the script still waits for its next line.
        std::cout.flush();
        std::_Exit(0);
    }
    if (player.joinable()) player.join();
    return result;
}
