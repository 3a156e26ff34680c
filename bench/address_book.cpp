// The address book window with a large shared book (100,000 and 1,000,000
// contacts in 40 groups) and a private book of 2,000, on the simulated desktop with the real
// skin: showing it (empty lists, both trees, the default group listed, first
// paint) beside the bare statements it needs; one search keystroke from the
// edit box's notice to the repainted list; a page of scrolling; the memory of
// the window with every shared contact listed.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "BookGen.h"
#include "BookWindowBench.h"
#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "monitor/Store/Sqlite.h"
#include "platform/window/TestDesktop.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

using benchbook::CopyFolder;
using benchbook::IdleMonitor;

constexpr char16_t kAccount[] = u"bench@yunfan.example.com";
constexpr size_t kPrivateContacts = 2000;
constexpr size_t kGroups = 37;  // below three companies: 40 groups



// The folders go when the program ends.
struct FolderCleanup {
    ~FolderCleanup() {
        for (const std::u16string& f : made) DeleteTree(f);
    }
    std::vector<std::u16string> made;
} g_cleanup;

// A program folder with the skin and the account's books, per book size.
const std::u16string& FolderFor(int sharedContacts) {
    static std::map<int, std::u16string> folders;
    if (auto found = folders.find(sharedContacts); found != folders.end()) {
        SetProgramFolder(found->second);
        return found->second;
    }
    std::u16string folder = MakeTempFolder(u"qnbench-book-");
    g_cleanup.made.push_back(folder);
    SetProgramFolder(folder);
    const std::u16string installed = Utf8ToUtf16(QN_PROGRAM_DIR);
    CopyFolder(JoinPath(installed, u"skin"), JoinPath(folder, u"skin"));
    CopyFolder(JoinPath(installed, u"res"), JoinPath(folder, u"res"));
    std::u16string db = AddressDbPathOf(kAccount);
    CreateDirectories(FolderOf(db));
    benchbook::StoredBooks(benchbook::MakeBook(size_t(sharedContacts), kGroups),
                           benchbook::MakeBook(kPrivateContacts, 8, 7), db);
    // The window opens on the private top group, which the generated book
    // leaves empty: put the private contacts there, so that showing lists
    // all 2,000 of them.
    CSqlite s;
    s.Open(db);
    s.Exec(u"update contact_self set cg_id=(select id from contact_group_self where parent_id=0);");
    s.Close();
    return folders.emplace(sharedContacts, folder).first->second;
}

struct Window {
    explicit Window(int sharedContacts) {
        FolderFor(sharedContacts);
        book.MakeWindow();
        book.SetAccount(kAccount, u"");
        book.SetComposeTarget({});
    }
    ~Window() { book.DestroyWindow(); }
    IdleMonitor monitor;
    CABDlgDlg book{monitor};
};

// Between showings, not counted: what follows a showing in the program. The
// snapshot's timer fires (a few milliseconds later) and its worker reads the
// books, as it does for a user, rather than the window's thread reading them
// here; then the window is hidden.
void SettleAndHide(Window& w) {
    Sleep(15);
    PumpWaitingMessages();
    w.book.Directory()->WaitForSnapshot();
    ShowWindow(w.book.GetSafeHwnd(), SW_HIDE);
    PumpWaitingMessages();
}

void BM_ShowBook(benchmark::State& state) {
    Window w(int(state.range(0)));
    for (auto _ : state) {
        w.book.ShowBook();
        PumpWaitingMessages();  // the first paint of the window and its lists
        state.PauseTiming();
        SettleAndHide(w);
        state.ResumeTiming();
    }
    state.counters["listed"] = double(w.book.ContactList().GetItemCount());
    state.counters["groups"] = double(w.book.GroupTree().GetCount());
    // Repaints per showing: the window once, each child window at most once;
    // more would be invalidation left over from the showing.
    HWND window = w.book.GetSafeHwnd();
    int childPaints = 0;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        childPaints += GetPaintCount(c);
    state.counters["window_paints"] =
        benchmark::Counter(GetPaintCount(window), benchmark::Counter::kAvgIterations);
    state.counters["child_paints"] =
        benchmark::Counter(childPaints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowBook)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same without the first paint: what the reading and presenting cost.
void BM_ShowBookUnpainted(benchmark::State& state) {
    Window w(int(state.range(0)));
    for (auto _ : state) {
        w.book.ShowBook();
        state.PauseTiming();
        SettleAndHide(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowBookUnpainted)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What showing needs of the store, bare: both group statements and the
// default group's contacts, each row's columns read, in this process.
void BM_ShowBookBareStatements(benchmark::State& state) {
    Window w(int(state.range(0)));
    w.book.ShowBook();
    const CContactDirectory& dir = *w.book.Directory();
    const GroupRecord& group = dir.Trees().nodes.at(size_t(dir.SelectedNode())).record;
    const std::u16string contacts =
        Format(u"select id,name,email,mobile from contact_self where cg_id=%d order by name asc",
               group.id);
    const std::u16string db = AddressDbPathOf(kAccount);
    for (auto _ : state) {
        CSqlite s;
        s.Open(db);
        size_t rows = 0;
        for (const char16_t* q : {u"select * from contact_group_self order by id asc;",
                                  u"select * from contact_group_share order by id asc;"}) {
            s.Query(q);
            while (s.Step() == 0) {
                benchmark::DoNotOptimize(s.GetText(u"name"));
                benchmark::DoNotOptimize(s.GetInt(u"id") + s.GetInt(u"parent_id") +
                                         s.GetInt(u"depth"));
                ++rows;
            }
            s.Finalize();
        }
        s.Query(contacts);
        while (s.Step() == 0) {
            // As the list reads them: the id a number, the rest texts.
            benchmark::DoNotOptimize(s.GetIntAt(0));
            for (int c = 1; c < 4; ++c) benchmark::DoNotOptimize(s.GetTextAt(c));
            ++rows;
        }
        s.Finalize();
        s.Close();
        benchmark::DoNotOptimize(rows);
        // The same pause as between showings, so that both start alike.
        state.PauseTiming();
        Sleep(15);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowBookBareStatements)->Arg(100000)->Unit(benchmark::kMillisecond);

// One keystroke: the box's change notice, both statements, presentation and
// the repaint of the list. Arg 1 picks the text: a common surname (about one
// contact in thirty) or a text in every shared address.
void BM_SearchKeystroke(benchmark::State& state) {
    Window w(int(state.range(0)));
    w.book.ShowBook();
    PumpWaitingMessages();
    w.book.Directory()->WaitForSnapshot();  // a user types after it is read
    CEditEn& box = w.book.SearchBox();
    SetFocus(box.GetSafeHwnd());
    PumpWaitingMessages();
    const std::u16string text = state.range(1) == 0 ? u"王" : u"user";
    // All but the last character typed beforehand; the keystroke is the last.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        PostMessage(box.GetSafeHwnd(), WM_CHAR, text[i], 0);
        PumpWaitingMessages();
    }
    for (auto _ : state) {
        PostMessage(box.GetSafeHwnd(), WM_CHAR, text.back(), 0);
        PumpWaitingMessages();
        state.PauseTiming();
        PostMessage(box.GetSafeHwnd(), WM_KEYDOWN, VK_BACK, 0);
        PumpWaitingMessages();
        state.ResumeTiming();
    }
    PostMessage(box.GetSafeHwnd(), WM_CHAR, text.back(), 0);
    PumpWaitingMessages();
    state.counters["found"] = double(w.book.Directory()->SearchResultCount());
}
BENCHMARK(BM_SearchKeystroke)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Page Down in a list of every shared contact, repaint included.
void BM_ScrollPage(benchmark::State& state) {
    Window w(int(state.range(0)));
    w.book.ShowBook();
    PumpWaitingMessages();
    w.book.Directory()->WaitForSnapshot();  // a user types after it is read
    CEditEn& box = w.book.SearchBox();
    SetFocus(box.GetSafeHwnd());
    for (char16_t c : std::u16string(u"user")) PostMessage(box.GetSafeHwnd(), WM_CHAR, c, 0);
    PumpWaitingMessages();
    CContactListCtrl& list = w.book.ContactList();
    SetFocus(list.GetSafeHwnd());
    PumpWaitingMessages();
    const int rows = list.GetItemCount();
    for (auto _ : state) {
        PostMessage(list.GetSafeHwnd(), WM_KEYDOWN, VK_NEXT, 0);
        PumpWaitingMessages();
        if (list.TopLine() + list.PageRows() >= rows) {
            state.PauseTiming();
            PostMessage(list.GetSafeHwnd(), WM_KEYDOWN, VK_HOME, 0);
            PumpWaitingMessages();
            state.ResumeTiming();
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ScrollPage)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Resident memory the window adds: made and shown, then every shared
// contact listed, against the process before the window existed.
void BM_MemoryWithEveryContactListed(benchmark::State& state) {
    FolderFor(int(state.range(0)));
    for (auto _ : state) {
        TrimHeap();
        const uint64_t idle = ResidentBytes();
        {
            Window w(int(state.range(0)));
            w.book.ShowBook();
            PumpWaitingMessages();
            // The snapshot is read by its worker once its timer fires, as
            // for a user who starts typing a moment after the showing.
            Sleep(15);
            PumpWaitingMessages();
            w.book.Directory()->WaitForSnapshot();
            CEditEn& box = w.book.SearchBox();
            SetFocus(box.GetSafeHwnd());
            for (char16_t c : std::u16string(u"user"))
                PostMessage(box.GetSafeHwnd(), WM_CHAR, c, 0);
            PumpWaitingMessages();
            TrimHeap();
            const uint64_t listed = ResidentBytes();
            state.counters["rows"] = double(w.book.ContactList().GetItemCount());
            state.counters["MB_above_idle"] = double(listed - idle) / (1024.0 * 1024.0);
        }
    }
}
BENCHMARK(BM_MemoryWithEveryContactListed)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
