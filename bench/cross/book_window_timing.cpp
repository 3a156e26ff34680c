// The address book window's figures on whichever window system the program is
// built for (the simulated desktop on Linux, the system's own under Wine), so
// that one script can set the two side by side: showing the window with a
// shared book of 100,000 contacts and a private one of 2,000, its first
// paint, and one search keystroke for a name and for a text in every address.
// Plain timing (the median of several runs) rather than the benchmark
// library, which the Windows build does not have.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "../BookGen.h"
#include "../BookWindowBench.h"
#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "monitor/Store/Sqlite.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Time.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

using benchbook::CopyFolder;
using benchbook::IdleMonitor;

constexpr char16_t kAccount[] = u"bench@yunfan.example.com";
constexpr size_t kSharedContacts = 100000;
constexpr size_t kPrivateContacts = 2000;
constexpr int kRuns = 9;


double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}


// Lets the window's timers and the snapshot's worker finish, as between a
// user's actions.
void Settle(CABDlgDlg& book) {
    Sleep(15);
    PumpWaitingMessages();
    book.Directory()->WaitForSnapshot();
    PumpWaitingMessages();
}

}  // namespace

int main() {
    const std::u16string folder = MakeTempFolder(u"qnbench-cross-");
    SetProgramFolder(folder);
    const std::u16string installed = Utf8ToUtf16(QN_PROGRAM_DIR);
    CopyFolder(JoinPath(installed, u"skin"), JoinPath(folder, u"skin"));
    CopyFolder(JoinPath(installed, u"res"), JoinPath(folder, u"res"));
    const std::u16string db = AddressDbPathOf(kAccount);
    CreateDirectories(FolderOf(db));
    if (!benchbook::StoredBooks(benchbook::MakeBook(kSharedContacts, 37),
                                benchbook::MakeBook(kPrivateContacts, 8, 7), db)) {
        std::fprintf(stderr, "book_window_timing: the books could not be made\n");
        return 1;
    }
    {
        // The window opens on the private top group: the private contacts go there.
        CSqlite s;
        s.Open(db);
        s.Exec(u"update contact_self set cg_id=(select id from contact_group_self where parent_id=0);");
        s.Close();
    }

    std::vector<double> show, paint, name, everywhere;
    {
        IdleMonitor monitor;
        CABDlgDlg book(monitor);
        book.MakeWindow();
        book.SetAccount(kAccount, u"");
        book.SetComposeTarget({});
        for (int i = 0; i < kRuns; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            book.ShowBook();
            const auto t1 = std::chrono::steady_clock::now();
            PumpWaitingMessages();  // the first paint of the window and its lists
            const auto t2 = std::chrono::steady_clock::now();
            show.push_back(Ms(t2 - t0));
            paint.push_back(Ms(t2 - t1));
            Settle(book);
            if (i + 1 < kRuns) {
                ShowWindow(book.GetSafeHwnd(), SW_HIDE);
                PumpWaitingMessages();
            }
        }
        CEditEn& box = book.SearchBox();
        SetFocus(box.GetSafeHwnd());
        PumpWaitingMessages();
        auto keystroke = [&](const std::u16string& text, std::vector<double>& out) {
            for (size_t i = 0; i + 1 < text.size(); ++i) {
                PostMessage(box.GetSafeHwnd(), WM_CHAR, text[i], 0);
                PumpWaitingMessages();
            }
            for (int i = 0; i < kRuns; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                PostMessage(box.GetSafeHwnd(), WM_CHAR, text.back(), 0);
                PumpWaitingMessages();
                out.push_back(Ms(std::chrono::steady_clock::now() - t0));
                PostMessage(box.GetSafeHwnd(), WM_KEYDOWN, VK_BACK, 0);
                PumpWaitingMessages();
            }
            for (size_t i = 0; i + 1 < text.size(); ++i) {
                PostMessage(box.GetSafeHwnd(), WM_KEYDOWN, VK_BACK, 0);
                PumpWaitingMessages();
            }
        };
        keystroke(u"王", name);
        keystroke(u"user", everywhere);
        book.DestroyWindow();
    }
    DeleteTree(folder);
    // One line per figure: name, milliseconds (median of the runs).
    std::printf("show_book_100000_2000 %.2f\n", Median(show));
    std::printf("first_paint_1020x644 %.2f\n", Median(paint));
    std::printf("search_keystroke_name_100000 %.2f\n", Median(name));
    std::printf("search_keystroke_every_address_100000 %.2f\n", Median(everywhere));
    return 0;
}
