// One keystroke in the address book's search box over both books: the two
// statements and the presentation of what they find (sort keys, order, rows),
// as CContactDirectory runs them. Measured beside the sqlite3 command running
// the two bare statements on the same file, and beside the same statements
// stepped through in this process without reading a column.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "BookGen.h"
#include "monitor/Store/Sqlite.h"
#include "monitor/AddressBook/ContactDirectory.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

constexpr size_t kPrivateContacts = 2000;

// A common surname, and a text in every shared address.
const char16_t* const kTexts[] = {u"王", u"user"};

// The program folder, with account\ACCOUNT\Address.db, per number of shared
// contacts.
const std::u16string& FolderFor(int sharedContacts) {
    static std::map<int, std::u16string> folders;
    auto found = folders.find(sharedContacts);
    if (found != folders.end()) return found->second;
    std::u16string folder = plat::MakeTempFolder(u"qnbench-search-");
    plat::SetProgramFolder(folder);
    std::u16string db = AddressDbPathOf(u"bench@yunfan.example.com");
    plat::CreateDirectories(plat::FolderOf(db));
    benchbook::StoredBooks(benchbook::MakeBook(size_t(sharedContacts), 40),
                           benchbook::MakeBook(kPrivateContacts, 8, 7), db);
    return folders.emplace(sharedContacts, folder).first->second;
}

std::u16string DbFor(int sharedContacts) {
    plat::SetProgramFolder(FolderFor(sharedContacts));
    return AddressDbPathOf(u"bench@yunfan.example.com");
}

// The two statements of search mode 0 for the text.
std::u16string Statements(std::u16string_view text) {
    return plat::Format(
        u"select cg_id,id,name,email,mobile from contact_self where (email like '%%%s%%' ESCAPE "
        u"'/' or name like '%%%s%%' ESCAPE '/') order by name asc;\n"
        u"select cg_id,id,name,email,mobile,sortid from contact_share where (email like "
        u"'%%%s%%' ESCAPE '/' or name like '%%%s%%' ESCAPE '/') order by name asc;\n",
        text, text, text, text);
}

void BM_SearchKeystroke(benchmark::State& state) {
    CContactDirectory dir(DbFor(int(state.range(0))));
    dir.LoadGroupTrees();
    dir.WaitForSnapshot();
    const char16_t* text = kTexts[state.range(1)];
    int found = 0;
    for (auto _ : state) found = dir.OnEnChangeEditSearch(text, true, kSearchAll);
    state.counters["found"] = found;
}

// The same keystroke running its statements on the file, as before the
// snapshot.
void BM_SearchKeystrokeFromFile(benchmark::State& state) {
    CContactDirectory dir(DbFor(int(state.range(0))));
    dir.LoadGroupTrees();
    dir.UseSnapshot(false);
    const char16_t* text = kTexts[state.range(1)];
    int found = 0;
    for (auto _ : state) found = dir.OnEnChangeEditSearch(text, true, kSearchAll);
    state.counters["found"] = found;
}

// One keystroke of each mode from the snapshot, side by side in one run: the
// name search for a common surname, and pinyin texts that find about as many
// contacts (initials, whole syllables, a mix, a syllable begun).
struct ModeText {
    int mode;
    const char16_t* text;
};
const ModeText kModeTexts[] = {
    {kSearchName, u"张"},        {kSearchPinyin, u"zhang"}, {kSearchPinyin, u"zhangw"},
    {kSearchPinyin, u"zw"},      {kSearchPinyin, u"zhangwei"}, {kSearchPinyin, u"zhan"},
    {kSearchPinyin, u"zhang w"}, {kSearchName, u"user"},    {kSearchPinyin, u"wei"},
};

void BM_SearchKeystrokeByMode(benchmark::State& state) {
    CContactDirectory dir(DbFor(int(state.range(0))));
    dir.LoadGroupTrees();
    dir.WaitForSnapshot();
    const ModeText& t = kModeTexts[state.range(1)];
    state.SetLabel("mode " + std::to_string(t.mode) + " " + plat::Utf16ToUtf8(t.text));
    int found = 0;
    for (auto _ : state) found = dir.OnEnChangeEditSearch(t.text, true, t.mode);
    state.counters["found"] = found;
}

// Resident memory of the trees and the snapshot of both books, read as the
// showing reads them, above the process before.
void BM_SnapshotMemory(benchmark::State& state) {
    const std::u16string db = DbFor(int(state.range(0)));
    for (auto _ : state) {
        plat::TrimHeap();
        const uint64_t before = plat::ResidentBytes();
        CContactDirectory dir(db);
        dir.LoadGroupTrees();
        dir.WaitForSnapshot();
        plat::TrimHeap();
        state.counters["MB"] = double(plat::ResidentBytes() - before) / (1024.0 * 1024.0);
    }
}

// Showing the book: the group trees and the snapshot, read once per showing.
void BM_LoadTreesAndSnapshot(benchmark::State& state) {
    CContactDirectory dir(DbFor(int(state.range(0))));
    for (auto _ : state) {
        dir.LoadGroupTrees();
        dir.WaitForSnapshot();
    }
}

void BM_Sqlite3CommandSelect(benchmark::State& state) {
    const std::u16string db = DbFor(int(state.range(0)));
    const std::u16string sql = plat::JoinPath(plat::FolderOf(db), u"search.sql");
    plat::WriteFile(sql, plat::Utf16ToUtf8(Statements(kTexts[state.range(1)])));
    const std::string command =
        "sqlite3 '" + plat::NativePath(db) + "' < '" + plat::NativePath(sql) + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
}

void BM_BareSelectInProcess(benchmark::State& state) {
    const std::u16string db = DbFor(int(state.range(0)));
    const std::u16string text = kTexts[state.range(1)];
    const std::u16string statements = Statements(text);
    const size_t split = statements.find(u'\n') + 1;
    const std::u16string first = statements.substr(0, split), second = statements.substr(split);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        CSqlite store;
        store.Open(db);
        for (const std::u16string* s : {&first, &second}) {
            if (store.Query(*s) != 0) continue;
            while (store.Step() == 0) ++rows;
            store.Finalize();
        }
        store.Close();
    }
    state.counters["found"] = rows;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int text : {0, 1})
        for (int n : {1000, 10000, 100000, 1000000}) b->Args({n, text});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SearchKeystroke)->Apply(Sizes);
BENCHMARK(BM_SearchKeystrokeFromFile)->Apply(Sizes);
BENCHMARK(BM_SearchKeystrokeByMode)
    ->ArgsProduct({{100000}, benchmark::CreateDenseRange(0, int(std::size(kModeTexts)) - 1, 1)})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTreesAndSnapshot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3CommandSelect)->Apply(Sizes);
BENCHMARK(BM_BareSelectInProcess)->Apply(Sizes);

BENCHMARK_MAIN();
