// The monitor at rest: signed in, an Outlook 2013 compose window open in front
// with its address button re-aligned every half second, the scan every second.
// One iteration is one minute of desktop time on the hand-driven clock; the
// CPU it takes must stay under 0.1% of one core (60 ms a minute), and the
// process under 30 MB resident.
#include <benchmark/benchmark.h>

#include <ctime>

#include "monitor/App/nullDialog.h"
#include "monitor/Files/Log.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/window/Clock.h"
#include "support/fixtures/MailPrograms.h"

namespace {

using namespace plat;

constexpr uint64_t kMinuteMs = 60000;
constexpr uint64_t kStepMs = 500;  // every timer of the scene is a multiple of it

void CopyFiles(const std::u16string& from, const std::u16string& to) {
    CreateDirectories(to);
    for (const auto& name : ListDirectory(from)) CopyFile(JoinPath(from, name), JoinPath(to, name), false);
}

void RunDesktop(uint64_t ms) {
    for (uint64_t t = 0; t < ms; t += kStepMs) {
        AdvanceClock(kStepMs);
        PumpWaitingMessages();
    }
}

void BM_MonitorIdleMinute(benchmark::State& state) {
    const std::u16string folder = MakeTempFolder(u"qnbench-");
    SetProgramFolder(folder);
    const std::u16string installed = Utf8ToUtf16(QN_PROGRAM_DIR);
    CopyFiles(JoinPath(installed, u"skin"), JoinPath(folder, u"skin"));
    OpenLog();
    SetIdleHook([] { return false; });
    {
        qnfix::MailDesktop desk;
        auto monitor = std::make_unique<nullDialog>(MonitorWindowFactories{});
        monitor->MakeWindow();
        monitor->SetSignInValues({u"li.lei@yunfan.example.com", u"secret", u"", u""});
        SendMessage(monitor->GetSafeHwnd(), WM_AB_LOGGEDIN);
        qnfix::ComposeWindow outlook = desk.Outlook();
        SetForegroundWindow(outlook.top);
        RunDesktop(2000);
        if (!ButtonOf(outlook.parent)) state.SkipWithError("no address button");

        const std::clock_t cpuStart = std::clock();
        for (auto _ : state) RunDesktop(kMinuteMs);
        const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double perMinuteMs = cpuMs / double(state.iterations());
        state.counters["cpu_ms_per_minute"] = perMinuteMs;
        state.counters["core_percent"] = 100.0 * perMinuteMs / double(kMinuteMs);
        state.counters["resident_MB"] = double(ResidentBytes()) / (1024.0 * 1024.0);
        state.counters["log_bytes"] = double(FileSize(JoinPath(folder, u"ABMonitor_log.txt")));
        monitor.reset();
        CloseAllButtons();
    }
    SetIdleHook({});
    CloseLog();
    DeleteTree(folder);
}
BENCHMARK(BM_MonitorIdleMinute)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
