// The sync writes a whole book as single-row inserts into contact_share. This
// measures 100,000 of them through CSqlite::Exec, once each in its own
// auto-committed statement (as the sync does) and once inside one transaction.
#include <benchmark/benchmark.h>

#include <string>

#include "monitor/Store/ContactColumns.h"
#include "monitor/Store/Sqlite.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

// The number of inserts in each timed iteration.
constexpr int kRows = 100000;

// The sync's insert without its tabs: NULL id, group, call number, every text
// column quoted, sortid.
std::u16string ContactInsert(int n) {
    // One slot per contact text column, placed by ContactTextIndex. Columns not set below stay
    // empty and are written as ''.
    std::u16string texts[kContactTextCount];
    auto set = [&texts](std::u16string_view column, std::u16string value) {
        texts[ContactTextIndex(column)] = std::move(value);
    };
    set(u"name", plat::Format(u"联系人%d", n));
    set(u"mobile", plat::Format(u"1380000%04d", n % 10000));
    set(u"email", plat::Format(u"user%d@corp.example", n));
    set(u"sex", u"男");
    set(u"country", u"中国");
    set(u"province", u"广东");
    set(u"city", u"深圳");
    set(u"code", u"518000");
    set(u"company_name", u"公司");
    set(u"company_department", u"研发部");
    set(u"company_post", u"工程师");
    // Starts with the NULL id, a group from 1 to 50 and 0 for the call number. For n = 123 the
    // group is 123 % 50 + 1 = 24, and the mobile from the line above is 13800000123.
    std::u16string values = plat::Format(u"NULL,%lu,%lu", unsigned(n % 50 + 1), 0u);
    for (const std::u16string& t : texts) values += plat::Format(u",'%s'", t);
    values += plat::Format(u",%lu", unsigned(n));
    // The values follow the column order ContactColumnList(true) gives: id, group, call number,
    // the text columns, sortid.
    return u"INSERT INTO contact_share(" + ContactColumnList(true) + u") VALUES(" + values + u");";
}

void RunInserts(benchmark::State& state, bool transaction) {
    std::u16string folder = plat::MakeTempFolder(u"qnbench-");
    std::u16string tmpl = plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"Address.db");
    std::u16string path = plat::JoinPath(folder, u"Address.db");
    // All statements are built before the loop, so their formatting is not part of the measured
    // time.
    std::vector<std::u16string> statements;
    statements.reserve(kRows);
    for (int i = 0; i < kRows; ++i) statements.push_back(ContactInsert(i));
    for (auto _ : state) {
        // Copying the template is untimed. Each iteration starts from the same empty book instead
        // of adding to the rows of the previous one.
        state.PauseTiming();
        if (!plat::CopyFile(tmpl, path, false)) {
            state.SkipWithError("template Address.db missing");
            break;
        }
        state.ResumeTiming();
        // Opening and closing the database are inside the timed part.
        CSqlite db;
        if (db.Open(path) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        // With the transaction there is one commit for all 100,000 rows. Without it, each Exec
        // commits on its own.
        if (transaction) db.Exec(u"BEGIN;");
        for (const auto& s : statements) {
            if (db.Exec(s) != 0) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        if (transaction) db.Exec(u"COMMIT;");
        db.Close();
    }
    // Iterations times 100,000, so the rate is reported in inserts per second. Three iterations
    // give 300,000 items.
    state.SetItemsProcessed(state.iterations() * kRows);
    plat::DeleteTree(folder);
}

void BM_InsertAutoCommit(benchmark::State& state) { RunInserts(state, false); }
void BM_InsertOneTransaction(benchmark::State& state) { RunInserts(state, true); }

}  // namespace

// The iteration count is fixed at three because each iteration runs 100,000 inserts.
BENCHMARK(BM_InsertAutoCommit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
