#include <gtest/gtest.h>

#include <thread>

#include "support/CrashVfs.h"
#include "support/StoreSupport.h"
#include "monitor/Store/SqlText.h"
#include "monitor/Store/Sqlite.h"
#include "platform/Format.h"

using storetest::Column;
using storetest::CopyTemplate;
using storetest::LogEntries;
using storetest::ScalarInt;

namespace {

// Converts UTF-8 names, such as the template names in the cases below, to the UTF-16 that the
// store takes.
std::u16string U(const std::string& s) { return plat::Utf8ToUtf16(s); }

TEST(Sqlite, ClosedStoreAndNullArgumentsAreRejected) {
    qntest::TestFolder folder;
    CSqlite db;
    // The cast selects the char16_t pointer overload of Open.
    EXPECT_EQ(db.Open(static_cast<const char16_t*>(nullptr)), -1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Exec(u"SELECT 1;"), -1);
    EXPECT_EQ(db.Query(u"SELECT 1;"), -1);
    // A never-opened store has nothing to step, so Step gives -1 like the other calls.
    EXPECT_EQ(db.Step(), -1);
    EXPECT_EQ(db.GetInt(u"x"), 0);
    // Even with no connection, GetText gives an empty text rather than null.
    EXPECT_STREQ(reinterpret_cast<const char*>(db.GetText(u"x")), "");
    // ErrorText is null while no connection exists.
    EXPECT_EQ(db.ErrorText(), nullptr);
    // Finalize with nothing pending counts as success.
    EXPECT_EQ(db.Finalize(), 0);

    ASSERT_EQ(db.Open(folder.Join(u"empty.db")), 0);
    EXPECT_EQ(db.Exec(static_cast<const char16_t*>(nullptr)), -1);
    EXPECT_EQ(db.Query(static_cast<const char16_t*>(nullptr)), -1);
    EXPECT_EQ(db.Step(), -1);  // nothing pending
    // Misuse of the store writes no log entry.
    EXPECT_EQ(LogEntries(folder.LogUtf8()), 0u);
}

TEST(Sqlite, OpenAppliesTheSpeedSettings) {
    qntest::TestFolder folder;
    CSqlite db;
    ASSERT_EQ(db.Open(folder.Join(u"a.db")), 0);
    // This is the cache_size that Open sets, read back through the same connection.
    EXPECT_EQ(ScalarInt(db, u"PRAGMA cache_size;", u"cache_size"), 8000);
    // FULL: a power cut must not damage the file (it once was OFF).
    EXPECT_EQ(ScalarInt(db, u"PRAGMA synchronous;", u"synchronous"), 2);
    EXPECT_EQ(ScalarInt(db, u"PRAGMA temp_store;", u"temp_store"), 2);  // memory
}

// Another program reading the file for a moment (a backup tool, an indexer)
// holds its lock while a write commits: the write waits for it instead of
// failing at once.
TEST(Sqlite, AWriteWaitsForAReaderOfAMoment) {
    qntest::TestFolder folder;
    const std::u16string path = folder.Join(u"busy.db");
    CSqlite writer;
    ASSERT_EQ(writer.Open(path), 0);
    ASSERT_EQ(writer.Exec(u"CREATE TABLE t(v INTEGER);"), 0);
    ASSERT_EQ(writer.Exec(u"INSERT INTO t VALUES (1);"), 0);

    CSqlite reader;
    ASSERT_EQ(reader.Open(path), 0);
    ASSERT_EQ(reader.Exec(u"BEGIN;"), 0);
    // Stepping one row inside an explicit transaction leaves the reader holding a shared lock on
    // the file.
    ASSERT_EQ(reader.Query(u"SELECT v FROM t;"), 0);
    ASSERT_EQ(reader.Step(), 0);
    reader.Finalize();  // the transaction, and its read lock, stay
    // After 300 ms the reader commits and drops its lock. The writer's COMMIT needs the reader
    // gone, so it can pass only if the store waits on a busy file instead of failing at once.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.Exec(u"COMMIT;");
    });
    EXPECT_EQ(writer.Exec(u"BEGIN;"), 0);
    EXPECT_EQ(writer.Exec(u"INSERT INTO t VALUES (2);"), 0);
    const int committed = writer.Exec(u"COMMIT;");
    later.join();
    // The result is checked only after the join, so the thread always finishes before the test
    // ends.
    EXPECT_EQ(committed, 0);
    // A failed commit leaves a transaction open; the rollback ends it so the count below still
    // runs.
    if (committed != 0) writer.Exec(u"ROLLBACK;");
    // Two rows: the seeded one and the one committed after the wait.
    EXPECT_EQ(ScalarInt(writer, u"SELECT count(*) AS n FROM t;", u"n"), 2);
}

TEST(Sqlite, ColumnsAreFoundByExactNameAndMissingOnesReadEmpty) {
    qntest::TestFolder folder;
    CSqlite db;
    // The login.db template, copied into the folder, holds the loginuser table.
    ASSERT_EQ(db.Open(CopyTemplate(folder, u"login.db")), 0);
    ASSERT_EQ(db.Exec(u"INSERT INTO loginuser (id,account,password,rememberpwd,autologin,"
                      u"lastlogintime) VALUES(NULL,'张三@corp.cn',NULL,1,0,1700000000)"),
              0);
    ASSERT_EQ(db.Query(u"SELECT * FROM loginuser order by lastlogintime desc"), 0);
    // Before the first Step there is no current row, so GetInt returns its empty value, 0.
    EXPECT_EQ(db.GetInt(u"id"), 0) << "no row before the first Step";
    ASSERT_EQ(db.Step(), 0);
    EXPECT_EQ(db.GetInt(u"id"), 1);
    // Names are matched case-sensitively: "ID" finds no column and reads as 0, like a missing one.
    EXPECT_EQ(db.GetInt(u"ID"), 0);
    EXPECT_EQ(db.GetInt(u"rememberpwd"), 1);
    EXPECT_EQ(db.GetInt(u"lastlogintime"), 1700000000);
    EXPECT_EQ(std::u16string(db.GetText(u"account")), u"张三@corp.cn");
    EXPECT_EQ(std::u16string(db.GetText(u"Account")), u"");
    EXPECT_EQ(std::u16string(db.GetText(u"nosuch")), u"");
    // A null name also reads as empty.
    EXPECT_EQ(std::u16string(db.GetText(nullptr)), u"");
    EXPECT_EQ(db.GetInt(nullptr), 0);
    // A NULL value still gives a non-null pointer to an empty text, so GetText and GetInt cannot
    // tell NULL from empty; GetUtf8At below can.
    ASSERT_NE(db.GetText(u"password"), nullptr);  // a NULL value
    EXPECT_EQ(std::u16string(db.GetText(u"password")), u"");
    EXPECT_EQ(db.GetInt(u"password"), 0);
    // The same texts as the file holds them: NULL and no column are nothing,
    // an empty text is an empty text.
    const int account = db.ColumnIndexOf(u"account");
    // GetUtf8At takes a column position from ColumnIndexOf and returns the stored UTF-8 bytes
    // unconverted.
    ASSERT_TRUE(db.GetUtf8At(account).has_value());
    EXPECT_EQ(*db.GetUtf8At(account), "\xE5\xBC\xA0\xE4\xB8\x89@corp.cn");
    EXPECT_FALSE(db.GetUtf8At(db.ColumnIndexOf(u"password")).has_value());
    // Positions outside the row's columns give no value rather than being read.
    EXPECT_FALSE(db.GetUtf8At(-1).has_value());
    EXPECT_FALSE(db.GetUtf8At(99).has_value());
    // Step reports a row as 0 and the end of the rows as 101, SQLite's done code.
    EXPECT_EQ(db.Step(), 101);
    EXPECT_FALSE(db.GetUtf8At(account).has_value()) << "no row after the last";
    EXPECT_EQ(db.Finalize(), 0);
    // After Finalize nothing is pending, so Step is -1 again.
    EXPECT_EQ(db.Step(), -1);

    // The first of two columns with the same name wins.
    ASSERT_EQ(db.Query(u"SELECT 7 AS a, 9 AS a, 'x' AS b, '' AS c"), 0);
    ASSERT_EQ(db.Step(), 0);
    // Lookup by name stops at the first match, column 0, which holds 7.
    EXPECT_EQ(db.GetInt(u"a"), 7);
    ASSERT_TRUE(db.GetUtf8At(2).has_value());
    EXPECT_EQ(*db.GetUtf8At(2), "x");
    ASSERT_TRUE(db.GetUtf8At(3).has_value());
    // An empty text has a value, unlike NULL, which has none.
    EXPECT_EQ(*db.GetUtf8At(3), "");
    // Exec releases the pending query.
    EXPECT_EQ(db.Exec(u"DELETE FROM loginuser;"), 0);
    // Exec finalizes any pending query before it runs, so nothing is left to step.
    EXPECT_EQ(db.Step(), -1);
}

TEST(Sqlite, QuotedValuesRoundTrip) {
    qntest::TestFolder folder;
    CSqlite db;
    ASSERT_EQ(db.Open(CopyTemplate(folder, u"login.db")), 0);
    // The values include lone, doubled and embedded quotes, and one that would close the literal
    // and start a second statement if it were not quoted.
    for (std::u16string value :
         {u"", u"'", u"o'neil", u"''", u"王'小'明", u"a');DROP TABLE x;--"}) {
        ASSERT_EQ(db.Exec(u"DELETE FROM loginuser;"), 0);
        // SqlQuote doubles each quote, so the value stays inside its '%s' literal.
        std::u16string quoted = SqlQuote(value);
        ASSERT_EQ(db.Exec(plat::Format(u"INSERT INTO loginuser (id,account,password,rememberpwd,"
                                       u"autologin,lastlogintime) VALUES(NULL,'%s','%s',%d,%d,%d)",
                                       quoted, quoted, 0, 0, 0)),
                  0);
        // Column runs the query and collects the named column of every row as text.
        auto got = Column(db, u"SELECT * FROM loginuser", u"password");
        ASSERT_EQ(got.size(), 1u);
        // The stored value equals the unquoted one, so quoting changed only the SQL text.
        EXPECT_EQ(got[0], value);
    }
    // None of the inserts failed, so nothing was logged.
    EXPECT_EQ(LogEntries(folder.LogUtf8()), 0u);
}

TEST(Sqlite, FailedStatementIsLoggedAsTwoLines) {
    qntest::TestFolder folder;
    CSqlite db;
    // A path that does not exist yet is created as an empty database, so every table is missing.
    ASSERT_EQ(db.Open(folder.Join(u"new.db")), 0);  // created empty
    const std::u16string query = u"SELECT * FROM loginuser order by lastlogintime desc";
    // Query returns SQLite's code, here 1, and the message stays readable through ErrorText.
    EXPECT_EQ(db.Query(query), 1);
    EXPECT_EQ(std::u16string(db.ErrorText()), u"no such table: loginuser");
    EXPECT_EQ(db.Exec(u"DELETE FROM web_sync;"), 1);
    std::string log = folder.LogUtf8();
    // Each failed statement is one entry.
    EXPECT_EQ(LogEntries(log), 2u);
    // An entry starts with the source file and line of the logging call, then the statement, then
    // SQLite's message on its own line, each line ending in CR LF.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("Sqlite\\.cpp:\\d+ SELECT \\* FROM loginuser order by lastlogintime "
                        "desc\r\nno such table: loginuser\r\n")))
        << log;
    EXPECT_NE(log.find("DELETE FROM web_sync;\r\nno such table: web_sync\r\n"), std::string::npos);
    EXPECT_TRUE(db.IsOpen()) << "only a missing column closes the store";
}

TEST(Sqlite, FailedOpenIsLoggedAndLeavesTheStoreClosed) {
    qntest::TestFolder folder;
    // The folder in this path does not exist, so no file can be created there.
    std::u16string path = folder.Join(u"no-such-folder\\x.db");
    CSqlite db;
    EXPECT_EQ(db.Open(path), 14);  // cannot open
    EXPECT_FALSE(db.IsOpen());
    // Here the failed open does not mark the disk as full.
    EXPECT_FALSE(db.IsDiskFull());
    EXPECT_EQ(db.Exec(u"SELECT 1;"), -1);
    // The log names the path that failed, after the prefix "sqlite open: ".
    EXPECT_NE(folder.Log().find(u"sqlite open: " + path + u"\r\n"), std::u16string::npos);
}

// Statements that carry a password: the secret never reaches the log, even
// where SQLite's own message would quote it.
TEST(Sqlite, UnloggedStatementsKeepTheirTextOutOfTheLog) {
    struct Case {
        const char* db;  // template to use, or none for an empty file
        std::u16string statement;
    };
    // The three cases fail in different ways: an insert into a table the empty file lacks, an
    // unterminated quote, and an unquoted word that SQLite reads as a column name and names in its
    // message.
    const Case cases[] = {
        {nullptr,
         u"INSERT INTO loginuser (id,account,password,rememberpwd,autologin,lastlogintime) "
         u"VALUES(NULL,'who@corp.cn','S3cr3tPw',1,0,0)"},
        {"login.db", u"SELECT * FROM loginuser WHERE account='S3cr3tPw"},            // unterminated
        {"login.db", u"UPDATE loginuser SET password=S3cr3tPw where account='a';"},  // bare word
    };
    for (const Case& c : cases) {
        // ExecUnlogged and QueryUnlogged are each checked for every statement.
        for (bool query : {false, true}) {
            SCOPED_TRACE(plat::Utf16ToUtf8(c.statement) + (query ? " (query)" : " (exec)"));
            // A fresh folder per run means each log holds only that run's entries.
            qntest::TestFolder folder;
            std::u16string path = c.db ? CopyTemplate(folder, U(c.db)) : folder.Join(u"empty.db");
            CSqlite db;
            ASSERT_EQ(db.Open(path), 0);
            int rc = query ? db.QueryUnlogged(c.statement) : db.ExecUnlogged(c.statement);
            EXPECT_NE(rc, 0);
            std::string log = folder.LogUtf8();
            // The failure is still one entry, with a fixed placeholder instead of the statement
            // and nothing of the secret, even from SQLite's message.
            EXPECT_EQ(LogEntries(log), 1u) << log;
            EXPECT_NE(log.find("(statement not logged)\r\n"), std::string::npos) << log;
            EXPECT_EQ(log.find("S3cr3tPw"), std::string::npos) << log;
            // The account in the first statement is withheld too, so the whole statement is left
            // out, not only the password.
            EXPECT_EQ(log.find("who@corp.cn"), std::string::npos) << log;

            // The logged form of the same statement does carry it.
            CSqlite logged;
            ASSERT_EQ(logged.Open(path), 0);
            EXPECT_NE(query ? logged.Query(c.statement) : logged.Exec(c.statement), 0);
            EXPECT_NE(folder.LogUtf8().find("S3cr3tPw"), std::string::npos);
        }
    }
}

// An old Address.db whose contact tables lack sortid.
class SortidRepair : public ::testing::Test {
protected:
    // SetUp builds the old layout: it copies the template, drops sortid from contact_share and
    // adds one row there, all without a log entry.
    void SetUp() override {
        m_path = CopyTemplate(m_folder, u"Address.db");
        CSqlite db;
        ASSERT_EQ(db.Open(m_path), 0);
        ASSERT_EQ(db.Exec(u"ALTER TABLE contact_share DROP COLUMN sortid;"), 0);
        ASSERT_EQ(db.Exec(u"INSERT INTO contact_share(id,cg_id,name) VALUES(NULL,1,'old');"), 0);
        ASSERT_EQ(LogEntries(m_folder.LogUtf8()), 0u);
    }
    std::vector<std::u16string> Columns(const char16_t* table) {
        CSqlite db;
        EXPECT_EQ(db.Open(m_path), 0);
        return Column(db, plat::Format(u"PRAGMA table_info(%s);", table).c_str(), u"name");
    }
    bool HasSortid(const char16_t* table) {
        auto names = Columns(table);
        return std::find(names.begin(), names.end(), u"sortid") != names.end();
    }

    qntest::TestFolder m_folder;
    std::u16string m_path;
};

TEST_F(SortidRepair, InsertIntoShareAddsTheColumnAndSucceeds) {
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    const std::u16string insert =
        u"INSERT INTO contact_share(id,cg_id,call_number,call_time,name,email,remark,sortid) "
        u"VALUES(NULL,1,0,'','新','new@corp.cn','',42);";
    // The first attempt fails on the missing sortid. The store adds the column to contact_share
    // and runs the insert again, and the caller sees only 0.
    EXPECT_EQ(db.Exec(insert), 0);
    EXPECT_TRUE(db.IsOpen());
    auto sortids = Column(db, u"select name,sortid from contact_share order by id", u"sortid");
    EXPECT_EQ(sortids, (std::vector<std::u16string>{u"0", u"42"}));  // default for the old row

    std::string log = m_folder.LogUtf8();
    // Only the first failure is logged; the repair and the retry add no entries.
    EXPECT_EQ(LogEntries(log), 1u) << log;
    EXPECT_NE(log.find(plat::Utf16ToUtf8(insert) +
                       "\r\ntable contact_share has no column named sortid\r\n"),
              std::string::npos)
        << log;
}

TEST_F(SortidRepair, QueriesNamingSortidRepairTheirTable) {
    struct Case {
        const char16_t* table;
        const char16_t* query;
    };
    const Case cases[] = {
        {u"contact_self", u"select id,name,sortid from contact_self where cg_id=1"},
        {u"contact_share",
         u"select id,name,email,mobile,sortid from contact_share where cg_id=1 order by name asc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.query));
        // The column must be absent before each query, or the case would prove nothing.
        ASSERT_FALSE(HasSortid(c.table));
        size_t before = LogEntries(m_folder.LogUtf8());
        CSqlite db;
        ASSERT_EQ(db.Open(m_path), 0);
        // A query naming sortid on a table without it fails, is repaired and retried inside Query,
        // which then returns 0.
        ASSERT_EQ(db.Query(c.query), 0);
        int rows = 0;
        while (db.Step() == 0) {
            // Rows that predate the column read sortid as 0.
            EXPECT_EQ(db.GetInt(u"sortid"), 0);
            ++rows;
        }
        // contact_self has no rows; contact_share has the one row SetUp added.
        EXPECT_EQ(rows, std::u16string(c.table) == u"contact_share" ? 1 : 0);
        // This connection is closed before HasSortid reads the schema through a second one.
        db.Close();
        EXPECT_TRUE(HasSortid(c.table));
        // Each repaired query adds exactly one entry, its first failure.
        EXPECT_EQ(LogEntries(m_folder.LogUtf8()), before + 1);
    }
}

TEST_F(SortidRepair, FailedRepairReturnsTheFirstErrorAndLeavesTheStoreClosed) {
    // Another column missing: no rule applies.
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    // The missing column is nickname, not sortid, so no repair applies: the first error, 1, is
    // returned and the store closes itself.
    EXPECT_EQ(db.Exec(u"INSERT INTO contact_share(id,cg_id,nickname) VALUES(NULL,1,'x');"), 1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Exec(u"SELECT 1;"), -1);
    // With the store closed there is no connection, so ErrorText is null and Exec gives -1.
    EXPECT_EQ(db.ErrorText(), nullptr);
    EXPECT_FALSE(HasSortid(u"contact_share"));
    EXPECT_EQ(LogEntries(m_folder.LogUtf8()), 1u);

    // A repair of the wrong table: the statement names contact_share, the
    // missing sortid is contact_self's. The repair runs once, the statement is
    // tried once more and fails again; nothing loops.
    ASSERT_EQ(db.Open(m_path), 0);
    // The query returns the error of its second attempt and the store closes, as in the first
    // case.
    EXPECT_EQ(db.Query(u"select sortid from contact_self where cg_id in (select cg_id from "
                       u"contact_share )"),
              1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(HasSortid(u"contact_share"));
    EXPECT_FALSE(HasSortid(u"contact_self"));
    // This query adds two entries, taking the total to three.
    EXPECT_EQ(LogEntries(m_folder.LogUtf8()), 3u);
}

// The notice clock is driven by hand; the last-notice time is module-wide, so
// every test sets it first.
int64_t g_now = 0;
// The store reads the time through this hook, so each test decides what second it is.
int64_t TestClock() { return g_now; }
// A space check that reports no room for any path.
bool NoSpace(std::u16string_view) { return false; }

class DiskFull : public ::testing::Test {
protected:
    // SetUp starts the clock at a fixed second and records the last notice a minute earlier, so
    // the first full error in each test is due a notice.
    void SetUp() override {
        g_now = 1700000000;
        SetSqliteClock(TestClock);
        SetSqliteNoticeTime(g_now - 60);
    }
    // TearDown restores the default clock and space check so that no later test sees these hooks.
    void TearDown() override {
        SetSqliteClock(nullptr);
        SetSqliteSpaceCheck(nullptr);
    }
    // A store whose file may not grow: the next insert reports a full database.
    void OpenCapped(CSqlite& db, const char16_t* name = u"capped.db") {
        ASSERT_EQ(db.Open(m_folder.Join(name)), 0);
        ASSERT_EQ(db.Exec(u"CREATE TABLE t (x BLOB);"), 0);
        // max_page_count is pinned to the current page count, so the file cannot grow and the next
        // insert that needs a new page fails as full.
        int pages = ScalarInt(db, u"PRAGMA page_count;", u"page_count");
        ASSERT_EQ(db.Exec(plat::Format(u"PRAGMA max_page_count = %d;", pages)), 0);
    }
    qntest::TestFolder m_folder;
};

TEST_F(DiskFull, FullDatabaseComposesOneNoticePerSecond) {
    CSqlite db;
    OpenCapped(db);
    // A 100000-byte blob needs more pages than the capped file may add.
    const char16_t* insert = u"INSERT INTO t VALUES (zeroblob(100000));";
    // The notice count is module-wide, so the test compares it against its value before the insert
    // rather than a fixed number.
    uint32_t count = LastSqliteDiskFullNotice().count;

    // 13 is SQLite's full code; the store sets its disk-full flag, gives kSqliteFullText as its
    // error and composes a notice stamped with the clock's second.
    EXPECT_EQ(db.Exec(insert), 13);
    EXPECT_TRUE(db.IsDiskFull());
    EXPECT_EQ(std::u16string(db.ErrorText()), kSqliteFullText);
    SqliteDiskFullNotice notice = LastSqliteDiskFullNotice();
    EXPECT_EQ(notice.count, count + 1);
    EXPECT_EQ(notice.text, kSqliteExecFullNotice);
    EXPECT_EQ(notice.time, g_now);
    // The failed insert is logged like any other, with the full text as its message.
    EXPECT_NE(m_folder.Log().find(std::u16string(insert) + u"\r\n" + kSqliteFullText + u"\r\n"),
              std::u16string::npos);

    EXPECT_EQ(db.Exec(insert), 13);  // the same second
    // A second full error within the same second composes no notice.
    EXPECT_EQ(LastSqliteDiskFullNotice().count, count + 1);

    g_now += 1;
    CSqlite other;  // the time is shared by all stores
    OpenCapped(other, u"other.db");
    // With the clock one second on, this store's error composes the next notice, counted after the
    // first store's.
    EXPECT_EQ(other.Exec(u"INSERT INTO t VALUES (zeroblob(100000));"), 13);
    notice = LastSqliteDiskFullNotice();
    EXPECT_EQ(notice.count, count + 2);
    EXPECT_EQ(notice.time, g_now);
}

TEST_F(DiskFull, NoticeCanBeSwitchedOffPerStore) {
    CSqlite db;
    OpenCapped(db);
    // Only the notice is switched off; the error code and the disk-full flag are still recorded.
    db.SetReportDiskFull(false);
    uint32_t count = LastSqliteDiskFullNotice().count;
    EXPECT_EQ(db.Exec(u"INSERT INTO t VALUES (zeroblob(100000));"), 13);
    EXPECT_TRUE(db.IsDiskFull());
    EXPECT_EQ(LastSqliteDiskFullNotice().count, count);
}

TEST_F(DiskFull, OpenOnAFullDriveComposesTheOpenNotice) {
    // With the space check reporting no room, a failed open counts as a full disk.
    SetSqliteSpaceCheck(NoSpace);
    uint32_t count = LastSqliteDiskFullNotice().count;
    CSqlite db;
    // The missing folder makes the open fail.
    EXPECT_NE(db.Open(m_folder.Join(u"missing\\x.db")), 0);
    EXPECT_TRUE(db.IsDiskFull());
    SqliteDiskFullNotice notice = LastSqliteDiskFullNotice();
    EXPECT_EQ(notice.count, count + 1);
    // A failed open has its own notice text, separate from the one for a failed statement.
    EXPECT_EQ(notice.text, kSqliteOpenFullNotice);
    EXPECT_NE(db.Open(m_folder.Join(u"missing\\x.db")), 0);  // same second
    EXPECT_EQ(LastSqliteDiskFullNotice().count, count + 1);

    // A good open clears the flag.
    EXPECT_EQ(db.Open(m_folder.Join(u"x.db")), 0);
    EXPECT_FALSE(db.IsDiskFull());
}

// The saved logins through a power cut: each statement is its own
// transaction, and whatever the disk had not synced may be lost or torn.
// Every state found afterwards is one the statements passed through; with
// writes unsynced, as the store once wrote, some are damaged files.
class LoginDbPowerCut : public ::testing::Test {
protected:
    // The sync mode is module-wide, so TearDown restores durable writes for the tests that follow.
    void TearDown() override { SetSqliteSyncMode(SqliteSyncMode::kDurable); }

    // Seeds a copy of login.db, runs three statements through CrashVfs to record their file
    // operations, and rebuilds the states the statements pass through. It then has PowerCuts
    // replay cuts along those operations and returns the tally of cut points and bad results.
    qntest::CrashVfs::Sweep SaveDuringPowerCuts(SqliteSyncMode mode) {
        const std::u16string path = storetest::CopyTemplate(folder, u"login.db");
        const std::string native = plat::NativePath(path);
        // Each state is one string built from the row count and each account, password and time,
        // so a lost, torn or mixed row changes it.
        const char logins[] =
            "SELECT count(*)||':'||group_concat(account||'='||password||'@'||lastlogintime) "
            "FROM loginuser";
        // The seed writes 60 logins in one transaction, before the sync mode under test is set.
        CSqlite seed;
        EXPECT_EQ(seed.Open(path), 0);
        seed.Exec(u"BEGIN;");
        for (int i = 0; i < 60; ++i)
            seed.Exec(plat::Format(u"INSERT INTO loginuser (id,account,password,rememberpwd,"
                                   u"autologin,lastlogintime) VALUES(NULL,'user%d@corp.cn','"
                                   u"masked password number %d',1,0,%d)",
                                   i, i, 1700000000 + i));
        seed.Exec(u"COMMIT;");
        seed.Close();
        std::set<std::string> states;
        // The state lambda reads the file with plain SQLite calls, bypassing CSqlite, and adds the
        // logins string to states.
        auto state = [&] {
            sqlite3* db = nullptr;
            sqlite3_open(native.c_str(), &db);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, logins, -1, &st, nullptr);
            sqlite3_step(st);
            states.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            sqlite3_close(db);
        };
        // The seeded state is the first of the four expected.
        state();
        std::string bytes;
        EXPECT_TRUE(plat::ReadFile(path, bytes));
        // The disk CrashVfs starts from holds the seeded database bytes and no journal file.
        const qntest::CrashVfs::Disk before = {{native, bytes}, {native + "-journal", std::nullopt}};

        SetSqliteSyncMode(mode);
        const std::u16string statements[] = {
            u"UPDATE loginuser SET password='another masked password',rememberpwd=1,autologin=1,"
            u"lastlogintime=1800000000 where account='user7@corp.cn';",
            u"INSERT INTO loginuser (id,account,password,rememberpwd,autologin,lastlogintime) "
            u"VALUES(NULL,'new@corp.cn','masked',1,1,1800000001)",
            u"DELETE FROM loginuser WHERE account='user30@corp.cn'",
        };
        std::vector<qntest::CrashVfs::Op> ops;
        std::string real;
        {
            qntest::CrashVfs vfs(before);
            real = vfs.RealName();
            // A new store for each statement, committed and closed before the next one opens.
            for (const auto& statement : statements) {
                CSqlite db;
                EXPECT_EQ(db.Open(path), 0);
                EXPECT_EQ(db.Exec(statement), 0);
                db.Close();
            }
            // These are the file operations the three statements performed, in order.
            ops = vfs.Ops();
        }
        // The states between the statements, made again one by one.
        plat::WriteFile(path, bytes);
        for (const auto& statement : statements) {
            CSqlite db;
            db.Open(path);
            db.Exec(statement);
            db.Close();
            state();
        }
        const std::string scratch = plat::NativePath(folder.Join(u"after"));
        plat::CreateDirectory(folder.Join(u"after"));
        // PowerCuts rebuilds the disk in scratch at cut points along ops, reads the logins string
        // from each and counts the cuts that leave something other than a state in states.
        auto sweep = qntest::CrashVfs::PowerCuts(before, ops, scratch, "login.db", logins,
                                                 real.c_str(), states, 4);
        // Four distinct states: the seed and one after each statement.
        EXPECT_EQ(states.size(), 4u);
        return sweep;
    }

    qntest::TestFolder folder;
};

TEST_F(LoginDbPowerCut, EveryStateIsOneTheStatementsPassedThrough) {
    auto sweep = SaveDuringPowerCuts(SqliteSyncMode::kDurable);
    // More than 40 cut points show the sweep reached many steps of the writes, and durable writes
    // must leave no bad state at any of them.
    EXPECT_GT(sweep.points, 40u);
    EXPECT_EQ(sweep.bad, 0u) << sweep.firstBad;
    // With syncing off the same sweep must find damage, which shows that the sweep can detect it.
    sweep = SaveDuringPowerCuts(SqliteSyncMode::kOff);
    EXPECT_GT(sweep.bad, 0u) << "unsynced writes should have damaged the file somewhere";
}

}  // namespace
