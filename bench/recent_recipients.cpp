// The address book's node of recent recipients at 100,000 shared contacts:
// listing it (each of the 50 entries taken from its book's current row), and
// what "确定" adds to its work by remembering the recipients it typed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BookGen.h"
#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/AddressBook/RecentRecipients.h"
#include "monitor/Store/Sqlite.h"
#include "platform/File.h"
#include "platform/Path.h"

namespace {

constexpr size_t kContacts = 100000;

// The book, and 50 of its people picked across it, as "确定" remembers them.
struct Fixture {
    std::u16string db;
    std::vector<RecentEntry> picked;
};

const Fixture& Book() {
    static const Fixture fixture = [] {
        Fixture f;
        f.db = plat::JoinPath(plat::MakeTempFolder(u"qnbench-recent-"), u"Address.db");
        benchbook::StoredBooks(benchbook::MakeBook(kContacts, 400), benchbook::MakeBook(200, 20, 7),
                               f.db);
        CSqlite db;
        db.Open(f.db);
        db.Query(u"select id,cg_id,name,email from contact_share where id % 1999 = 0 limit 50;");
        while (db.Step() == 0) {
            RecentEntry e;
            e.contactId = db.GetIntAt(0);
            e.groupId = db.GetIntAt(1);
            e.name = db.GetTextAt(2);
            e.address = FirstAddress(db.GetTextAt(3));
            e.shared = true;
            f.picked.push_back(std::move(e));
        }
        db.Close();
        return f;
    }();
    return fixture;
}

void Remembered(const Fixture& f) {
    CRecentRecipients store(RecentDbPathBeside(f.db));
    store.Clear();
    store.Remember(f.picked);
}

// Selecting the node: the entries read and each found in its book by its row.
void BM_ListRecentNode(benchmark::State& state) {
    const Fixture& f = Book();
    Remembered(f);
    CContactDirectory dir(f.db);
    dir.OfferRecent(true);
    // As the window has it: the search snapshot is not read behind the
    // listing's back (it would hold the book's lock meanwhile).
    dir.DeferSnapshotLoad(true);
    dir.LoadGroupTrees();
    const int node = dir.Trees().recentNode;
    for (auto _ : state) dir.SelectNode(node);
    state.counters["rows"] = double(dir.Rows().size());
}

// The first listing after a sync numbered every row afresh: each entry is
// looked for by its address, each book read once, and found again at its new
// row (kept for the next listing, which is the case above).
void BM_ListRecentNodeAfterRenumbering(benchmark::State& state) {
    const Fixture& f = Book();
    std::vector<RecentEntry> stale = f.picked;
    for (RecentEntry& e : stale) e.contactId += 1;
    CRecentRecipients store(RecentDbPathBeside(f.db));
    CContactDirectory dir(f.db);
    dir.OfferRecent(true);
    // As the window has it: the search snapshot is not read behind the
    // listing's back (it would hold the book's lock meanwhile).
    dir.DeferSnapshotLoad(true);
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        store.Remember(stale);
        dir.LoadGroupTrees();
        state.ResumeTiming();
        dir.SelectNode(dir.Trees().recentNode);
    }
    state.counters["rows"] = double(dir.Rows().size());
}

// What "确定" adds: the recipients it typed (state.range(0) of them) written
// into a list that already holds 50.
void BM_RememberOnConfirm(benchmark::State& state) {
    const Fixture& f = Book();
    Remembered(f);
    CRecentRecipients store(RecentDbPathBeside(f.db));
    std::vector<RecentEntry> sent(f.picked.begin(), f.picked.begin() + state.range(0));
    for (auto _ : state) store.Remember(sent);
}

}  // namespace

BENCHMARK(BM_ListRecentNode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRecentNodeAfterRenumbering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RememberOnConfirm)->Arg(3)->Arg(50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
