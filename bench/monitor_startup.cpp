// The monitor's start-up: from the start of CABDlgApp::Run to the monitor
// window's modal loop waiting for its first message (single-instance check,
// data folders, log, updater swap, fonts, the monitor window with its hot
// key, progress window, worker and timers). Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "monitor/App/ABDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/window/Clock.h"
#include "support/fixtures/MailPrograms.h"

namespace {

using namespace plat;
using Clock = std::chrono::steady_clock;

void CopyFiles(const std::u16string& from, const std::u16string& to) {
    CreateDirectories(to);
    for (const auto& name : ListDirectory(from)) CopyFile(JoinPath(from, name), JoinPath(to, name), false);
}

void BM_MonitorStartup(benchmark::State& state) {
    const std::u16string folder = MakeTempFolder(u"qnbench-");
    const std::u16string installed = Utf8ToUtf16(QN_PROGRAM_DIR);
    CopyFiles(JoinPath(installed, u"skin"), JoinPath(folder, u"skin"));
    CopyFiles(JoinPath(installed, u"conf"), JoinPath(folder, u"conf"));
    CopyFile(JoinPath(installed, u"sysconfig.ini"), JoinPath(folder, u"sysconfig.ini"), false);
    setenv("QN_NAMED_OBJECTS", Utf16ToUtf8(JoinPath(folder, u"objects")).c_str(), 1);
    {
        qnfix::MailDesktop desk;  // a desktop with the mail programs' processes, on a still clock
        CABDlgApp app(MonitorWindowFactories{});
        app.SetProgramFolder(folder);
        Clock::time_point started, waiting;
        bool first = true;
        SetIdleHook([&] {
            if (!first) return false;
            first = false;
            waiting = Clock::now();
            PostMessage(app.MonitorWindow(), WM_AB_QUIT);
            return true;
        });
        for (auto _ : state) {
            first = true;
            started = Clock::now();
            app.Run();
            state.SetIterationTime(std::chrono::duration<double>(waiting - started).count());
        }
        SetIdleHook({});
    }
    unsetenv("QN_NAMED_OBJECTS");
    DeleteTree(folder);
}
BENCHMARK(BM_MonitorStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
