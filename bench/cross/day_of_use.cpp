// A day of use without growth, on whichever window system the program is
// built for (the simulated desktop on Linux, the system's own under Wine):
// the address book shown and closed 1,000 times, and 200 syncs of a
// 10,000-contact shared book (its reply read by the streamed reader and
// stored, as the sync does after the download), and on the simulated desktop
// 24 hours of the monitor's timers on the hand-driven clock, signed in, with
// an Outlook compose window in front and its address button. Every 1% of each run the
// process's figures are taken: private bytes, threads, handles, the
// drawing's live bitmaps, canvases and fonts, and on Windows the system's
// GDI and USER object counts where it answers. A figure is flat when, after
// the first 10% of the run, it never rises more than 1% above its value
// there. One line per figure; exit status 1 when one grows.
//
// DAY_OF_USE_SCALE (a percentage, 100 by default) shortens both runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../BookGen.h"
#include "../BookWindowBench.h"
#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "monitor/AddressBookSync/ReplyStream.h"
#include "monitor/AddressBookSync/StoreBook.h"
#include "monitor/AddressBookSync/SyncReply.h"
#include "monitor/Store/Sqlite.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/ProcessFigures.h"
#include "platform/Time.h"
#include "platform/draw/LiveObjects.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDefs.h"
#ifdef QN_SIM_DESKTOP
#include "monitor/App/nullDialog.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/Clock.h"
#include "platform/window/TestDesktop.h"
#include "support/fixtures/MailPrograms.h"
#endif

using namespace plat;

namespace {

constexpr char16_t kAccount[] = u"soak@yunfan.example.com";

struct Figure {
    const char* name;
    std::function<double()> read;
    std::vector<double> samples;
};

std::vector<Figure> Figures() {
    std::vector<Figure> figures;
    // The process's figures where the system tells them: a count it leaves
    // at 0 would only ever look flat.
    const Figure process[] = {
        {"private_bytes", [] { return double(PrivateBytes()); }, {}},
        {"threads", [] { return double(ThreadCount()); }, {}},
        {"handles", [] { return double(HandleCount()); }, {}},
    };
    for (const Figure& f : process) {
        if (f.read() > 0)
            figures.push_back(f);
        else
            std::printf("# the system gives no %s here\n", f.name);
    }
    figures.insert(figures.end(),
                   {
                       {"draw_bitmaps", [] { return double(LiveDrawObjects().bitmaps); }, {}},
                       {"draw_canvases", [] { return double(LiveDrawObjects().canvases); }, {}},
                       {"draw_fonts", [] { return double(LiveDrawObjects().fonts); }, {}},
                   });
    GuiObjectCounts gui;
    if (GetGuiObjectCounts(gui)) {
        figures.push_back({"gdi_objects",
                           [] {
                               GuiObjectCounts c;
                               GetGuiObjectCounts(c);
                               return double(c.gdi);
                           },
                           {}});
        figures.push_back({"user_objects",
                           [] {
                               GuiObjectCounts c;
                               GetGuiObjectCounts(c);
                               return double(c.user);
                           },
                           {}});
    } else {
        std::printf(
            "# the system gives no GDI object count here: the drawing's own counts stand\n");
    }
    return figures;
}

// Runs `step` `runs` times, taking the figures before the first and after
// every 1% of the runs; prints them and returns whether all stayed flat.
bool Soak(const char* label, int runs, const std::function<void(int)>& step) {
    std::vector<Figure> figures = Figures();
    auto sample = [&] {
        PumpWaitingMessages();
        TrimHeap();
        for (Figure& f : figures) f.samples.push_back(f.read());
    };
    const int every = std::max(1, runs / 100);
    const uint64_t start = TickCount64();
    sample();
    for (int i = 0; i < runs; ++i) {
        step(i);
        if ((i + 1) % every == 0 || i + 1 == runs) sample();
    }
    const double seconds = double(TickCount64() - start) / 1000;
    bool flat = true;
    for (const Figure& f : figures) {
        const size_t tenth = f.samples.size() / 10;
        const double base = f.samples[tenth];
        const double top = *std::max_element(f.samples.begin() + long(tenth), f.samples.end());
        const double growth = base > 0 ? (top - base) / base * 100 : (top > 0 ? 100.0 : 0.0);
        const bool ok = growth < 1.0;
        flat = flat && ok;
        std::printf("%s %s start=%.0f at10%%=%.0f max_after=%.0f end=%.0f growth=%.2f%% %s\n",
                    label, f.name, f.samples.front(), base, top, f.samples.back(), growth,
                    ok ? "flat" : "GROWS");
    }
    std::printf("%s runs=%d seconds=%.1f\n", label, runs, seconds);
    std::fflush(stdout);
    return flat;
}

}  // namespace

int main() {
    const char* scaleText = std::getenv("DAY_OF_USE_SCALE");
    const int scale = std::clamp(scaleText ? std::atoi(scaleText) : 100, 1, 100);
    const std::u16string folder = MakeTempFolder(u"qnbench-day-");
    SetProgramFolder(folder);
    const std::u16string installed = Utf8ToUtf16(QN_PROGRAM_DIR);
    benchbook::CopyFolder(JoinPath(installed, u"skin"), JoinPath(folder, u"skin"));
    benchbook::CopyFolder(JoinPath(installed, u"res"), JoinPath(folder, u"res"));
    CopyFile(JoinPath(installed, u"Address.db"), JoinPath(folder, u"Address.db"), false);
    const std::u16string db = AddressDbPathOf(kAccount);
    CreateDirectories(FolderOf(db));
    const benchbook::Book shared = benchbook::MakeBook(10000, 37);
    if (!benchbook::StoredBooks(shared, benchbook::MakeBook(500, 8, 7), db)) {
        std::fprintf(stderr, "day_of_use: the books could not be made\n");
        return 1;
    }
    SetSqliteSyncMode(SqliteSyncMode::kOff);
    bool flat = true;

    benchbook::IdleMonitor monitor;
    flat &= Soak("book_shown_and_closed", 1000 * scale / 100, [&](int) {
        CABDlgDlg book(monitor);
        book.MakeWindow();
        book.SetAccount(kAccount, u"");
        book.SetComposeTarget({});
        book.ShowBook();
        PumpWaitingMessages();
        book.Directory()->WaitForSnapshot();
        PumpWaitingMessages();
        book.DestroyWindow();
        PumpWaitingMessages();
    });

    const std::u16string reply = JoinPath(folder, u"httpg_share");
    WriteFile(reply, benchbook::ShareReply(shared));
    flat &= Soak("sync_10000_contacts", 200 * scale / 100, [&](int) {
        SyncReply r;
        if (!ReadBookReply(reply, false, r) ||
            StoreShareBook(r.data, db, 1, 0, r.arrays.get()) != 0) {
            std::fprintf(stderr, "day_of_use: a sync failed\n");
            std::exit(1);
        }
    });

#ifdef QN_SIM_DESKTOP
    {
        // One run is ten minutes of desktop time in half-second steps, the
        // period every timer of the scene is a multiple of.
        SetIdleHook([] { return false; });
        // The stand-in compose windows keep no record of their messages: a
        // day of them is the stand-ins' memory, not the monitor's.
        qnfix::MailDesktopOptions quiet;
        quiet.recordMessages = false;
        qnfix::MailDesktop desk(quiet);
        auto dialog = std::make_unique<nullDialog>(MonitorWindowFactories{});
        dialog->MakeWindow();
        dialog->SetSignInValues({kAccount, u"secret", u"", u""});
        SendMessage(dialog->GetSafeHwnd(), WM_AB_LOGGEDIN);
        qnfix::ComposeWindow outlook = desk.Outlook();
        SetForegroundWindow(outlook.top);
        auto run = [](uint64_t ms) {
            for (uint64_t t = 0; t < ms; t += 500) {
                AdvanceClock(500);
                PumpWaitingMessages();
            }
        };
        run(2000);
        if (!ButtonOf(outlook.parent)) {
            std::fprintf(stderr, "day_of_use: the compose window got no address button\n");
            return 1;
        }
        flat &= Soak("monitor_timers_24h", 144 * scale / 100, [&](int) { run(10 * 60 * 1000); });
        dialog.reset();
        CloseAllButtons();
        SetIdleHook({});
    }
#endif

    DeleteTree(folder);
    return flat ? 0 : 1;
}
