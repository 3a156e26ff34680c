#include "monitor/AddressBookSync/StoreBook.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/File.h"
#include "monitor/Store/Sqlite.h"
#include "support/CrashVfs.h"
#include "support/SmallDisk.h"
#include "support/SyncTestSupport.h"

using synctest::ExecSql;
using synctest::Json;
using synctest::Rows;
using Strings = std::vector<std::string>;

namespace {

const char kGroupRows[] =
    "SELECT id,parent_id,name,type,depth FROM contact_group_share ORDER BY id";
const char kSelfGroupRows[] =
    "SELECT id,parent_id,name,type,depth FROM contact_group_self ORDER BY id";

class StoreBookTest : public ::testing::Test {
protected:
    qntest::TestFolder folder;
    std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
};

TEST_F(StoreBookTest, SharedGroupsHangBelowTheRootWithTheirDepths) {
    StoreShareBook(Json(R"({"groups":[{"group_id":5,"parent_group_id":0,"name":"A"},
                                      {"group_id":7,"parent_group_id":5,"name":"B"}]})"),
                   db, 0);
    EXPECT_EQ(Rows(db, kGroupRows), (Strings{"1|0|公司共享通讯录|4|0", "6|1|A|4|1", "8|6|B|4|2"}));

    // Listed child first, the child finds no parent row yet.
    StoreShareBook(Json(R"({"groups":[{"group_id":7,"parent_group_id":5,"name":"B"},
                                      {"group_id":5,"parent_group_id":0,"name":"A"}]})"),
                   db, 1);
    EXPECT_EQ(Rows(db, kGroupRows), (Strings{"1|0|公司共享通讯录|4|0", "6|1|A|4|1", "8|6|B|4|0"}));
}

TEST_F(StoreBookTest, SharedIdsFollowTheServerType) {
    struct Case {
        int serverType;
        const char* group;  // group_id, parent_group_id
        const char* dep;    // the contact's dep member, or ""
        const char* groupRow;
        const char* cgId;
    } cases[] = {
        {0, R"("group_id":5,"parent_group_id":0)", R"("dep":5,)", "6|1", "6"},
        {0, R"("group_id":5,"parent_group_id":0)", "", "6|1", "1"},
        {1, R"("group_id":"l12","parent_group_id":"0")", R"("dep":"l12",)", "1000000013|1",
         "1000000013"},
        {1, R"("group_id":"5x","parent_group_id":"x")", R"("dep":"5",)", "6|1", "6"},
        // The older server's second space: the root of it hangs at the top, a
        // contact in it goes to the root, one beyond it to a fixed group.
        {0, R"("group_id":1000000000,"parent_group_id":1000000000)", R"("dep":1000000000,)",
         "1000000001|1", "1"},
        {0, R"("group_id":5,"parent_group_id":1000000000)", R"("dep":1000000007,)", "6|1000000001",
         "1000000000"},
        {1, R"("group_id":5,"parent_group_id":0)", R"("dep":7,)", "6|1", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.dep);
        std::string reply = std::string(R"({"groups":[{)") + c.group + R"(,"name":"G"}],)" +
                            R"("addresses":[{)" + c.dep + R"("name":"n"}]})";
        StoreShareBook(Json(reply), db, c.serverType);
        Strings groups = Rows(db, "SELECT id,parent_id FROM contact_group_share ORDER BY id");
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0], "1|0");
        EXPECT_EQ(groups[1], c.groupRow);
        EXPECT_EQ(Rows(db, "SELECT cg_id FROM contact_share"), Strings{c.cgId});
    }
}

TEST_F(StoreBookTest, ContactMembersFillTheirColumns) {
    StoreShareBook(
        Json(R"({"addresses":[{"id":77,"name":"O'Brien 王","email":"ob@corp.cn","mobile":null,
            "msn":"m","qq":12345,"homepage":"h","country":"c","city":"ci","address":"a",
            "telephone":"t","postcode":"p","company":"co","company_address":"ca","job":"j",
            "company_telephone":"ct","company_fax":"cf","company_code":"cc","remark":"r",
            "sortid":9,"extra":"ignored"}]})"),
        db, 1);
    EXPECT_EQ(Rows(db,
                   "SELECT id,cg_id,call_number,call_time,name,alias,mobile,email,qq,msn,website,"
                   "country,city,address,tel,company_name,company_post,company_code,"
                   "company_address,company_tel,company_fax,family_country,family_city,"
                   "family_code,family_address,family_tel,remark,sortid FROM contact_share"),
              Strings{"1|1|0||O'Brien 王||null|ob@corp.cn|12345|m|h|||||co|j|cc|ca|ct|cf|c|ci|p|a|"
                      "t|r|9"});
}

TEST_F(StoreBookTest, OnlyTheMembersPresentReplaceTheirTables) {
    StoreShareBook(Json(R"({"groups":[{"group_id":5,"parent_group_id":0,"name":"A"}],
                            "addresses":[{"name":"old","dep":5}]})"),
                   db, 0);
    StoreShareBook(Json(R"({"addresses":[{"name":"new"}]})"), db, 0);
    EXPECT_EQ(Rows(db, kGroupRows), (Strings{"1|0|公司共享通讯录|4|0", "6|1|A|4|1"}));
    EXPECT_EQ(Rows(db, "SELECT name,cg_id FROM contact_share"), Strings{"new|1"});

    StoreShareBook(Json(R"({"groups":{},"addresses":"none"})"), db, 0);
    StoreShareBook(Json(R"([1,2])"), db, 0);
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"new"});
}

TEST_F(StoreBookTest, PrivateBookRowsGroupsAndUpdateTime) {
    StorePersonalBook(Json(R"({"groups":[{"group_id":3,"parent_group_id":0,"name":"同事"},
                                         {"group_id":9,"parent_group_id":3,"name":"老同事"},
                                         {"group_id":4,"parent_group_id":1000000000,"name":"X"},
                                         {"group_id":1000000000,"parent_group_id":0,"name":"Y"}],
                               "addresses":[{"name":"a","groupIds":[3,9],"updatetime":100},
                                            {"name":"b","groupIds":[],"updatetime":-1},
                                            {"name":"c","dep":9,"groupIds":[0],"updatetime":50}]})"),
                      db, 0);
    EXPECT_EQ(Rows(db, kSelfGroupRows),
              (Strings{"1|0|私有通讯录|0|0", "3|1|同事|1|1", "4|1|X|1|1", "9|3|老同事|1|2"}));
    // The older server's dep is not a group of the private book.
    EXPECT_EQ(Rows(db, "SELECT name,cg_id FROM contact_self ORDER BY id"),
              (Strings{"a|3", "a|9", "b|1", "c|1"}));
    // Compared unsigned, -1 is the latest.
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='personaltime'"), Strings{"4294967295"});

    StorePersonalBook(Json(R"({"addresses":[{"name":"c","dep":9,"groupIds":[3]}]})"), db, 1);
    EXPECT_EQ(Rows(db, "SELECT name,cg_id FROM contact_self ORDER BY id"), (Strings{"c|9", "c|3"}));
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='personaltime'"), Strings{"4294967295"});
}

// The server's own private group 1 would meet the root at id 1: it moves to
// the first id above all others, and its subgroups and contacts follow it.
TEST_F(StoreBookTest, PrivateGroupOneMovesAboveTheOtherIds) {
    StorePersonalBook(Json(R"({"addresses":[{"name":"a","groupIds":[1]},
                                            {"name":"b","groupIds":[2]},
                                            {"name":"c","dep":1}],
                               "groups":[{"group_id":1,"parent_group_id":0,"name":"好友"},
                                         {"group_id":2,"parent_group_id":1,"name":"同学"},
                                         {"group_id":7,"parent_group_id":0,"name":"家人"}]})"),
                      db, 1);
    EXPECT_EQ(Rows(db, kSelfGroupRows),
              (Strings{"1|0|私有通讯录|0|0", "2|8|同学|1|2", "7|1|家人|1|1", "8|1|好友|1|1"}));
    EXPECT_EQ(Rows(db, "SELECT name,cg_id FROM contact_self ORDER BY id"),
              (Strings{"a|8", "b|2", "c|8"}));
}

// A table that never reuses its keys would give a NULL root another id.
TEST_F(StoreBookTest, RootsKeepIdOneWhateverTheTableNumbersNext) {
    ExecSql(db,
            "DROP TABLE contact_group_share; DROP TABLE contact_group_self;"
            "CREATE TABLE contact_group_share (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id "
            "INTEGER, name TEXT, type INTEGER, depth INTEGER);"
            "CREATE TABLE contact_group_self (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id "
            "INTEGER, name TEXT, type INTEGER, depth INTEGER);");
    for (int round = 0; round < 2; ++round) {
        StoreShareBook(Json(R"({"groups":[{"group_id":5,"parent_group_id":0,"name":"A"}]})"), db,
                       0);
        StorePersonalBook(Json(R"({"groups":[{"group_id":5,"parent_group_id":0,"name":"B"}]})"), db,
                          0);
        EXPECT_EQ(Rows(db, kGroupRows), (Strings{"1|0|公司共享通讯录|4|0", "6|1|A|4|1"}));
        EXPECT_EQ(Rows(db, kSelfGroupRows), (Strings{"1|0|私有通讯录|0|0", "5|1|B|1|1"}));
    }
}

TEST_F(StoreBookTest, AFailingInsertIsSkippedAndTheRestStored) {
    StoreShareBook(Json(R"({"groups":[{"group_id":5,"parent_group_id":0,"name":"A"},
                                      {"group_id":5,"parent_group_id":0,"name":"again"},
                                      {"group_id":0,"parent_group_id":0,"name":"root's id"},
                                      {"group_id":6,"parent_group_id":5,"name":"C"}]})"),
                   db, 0);
    EXPECT_EQ(Rows(db, kGroupRows), (Strings{"1|0|公司共享通讯录|4|0", "6|1|A|4|1", "7|6|C|4|2"}));
    EXPECT_NE(folder.LogUtf8().find("UNIQUE constraint failed"), std::string::npos);
}

TEST_F(StoreBookTest, AnOldFileGetsItsSortidColumn) {
    ExecSql(db,
            "DROP TABLE contact_share; CREATE TABLE contact_share AS SELECT * FROM contact_self;");
    StoreShareBook(Json(R"({"addresses":[{"name":"a","sortid":4}]})"), db, 0);
    EXPECT_EQ(Rows(db, "SELECT name,sortid FROM contact_share"), Strings{"a|4"});
}

TEST_F(StoreBookTest, NothingHappensWithoutAnObjectOrADatabase) {
    StoreShareBook(Json(R"({"addresses":[{"name":"a"}]})"), db, 0);
    StoreShareBook(Json(R"([{"addresses":[{"name":"b"}]}])"), db, 0);
    StoreShareBook(CJsonValue(), db, 0);
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"a"});
    // A folder where the file should be cannot be opened as a database.
    StoreShareBook(Json(R"({"addresses":[{"name":"c"}]})"), folder.Path(), 0);
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_share"), Strings{"a"});
}

std::string ManyContacts(int count, const char* name) {
    std::string reply =
        R"({"groups":[{"group_id":2,"parent_group_id":0,"name":"new"}],"addresses":[)";
    for (int i = 0; i < count; ++i)
        reply +=
            std::string(i ? "," : "") + R"({"name":")" + name + std::to_string(i) + R"(","dep":2})";
    return reply + "]}";
}

// Contacts over several hundred rows, as the store hands them on in groups:
// every row arrives once and in order, a refused one is skipped and logged as
// its statement, and one that stops the book keeps the previous one whole.
TEST_F(StoreBookTest, LargeBooksKeepTheirOrderAndTheFailureRules) {
    ExecSql(db,
            "CREATE TRIGGER refuse BEFORE INSERT ON contact_share WHEN NEW.name = '拒 700' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER stop BEFORE INSERT ON contact_share WHEN NEW.name = 'stop' "
            "BEGIN SELECT abs(-9223372036854775808); END;");
    auto book = [](int count, int special, const char* name) {
        std::string reply = R"({"addresses":[)";
        for (int i = 0; i < count; ++i) {
            const std::string n = i == special ? name : "c" + std::to_string(i);
            // One text is no UTF-8: it goes to SQLite as UTF-16.
            const std::string remark = i == 5 ? R"(,"remark":"\ud800x")" : "";
            reply += std::string(i ? "," : "") + R"({"name":")" + n + R"(","mobile":"1)" +
                     std::to_string(i) + R"(","sortid":)" + std::to_string(i) + remark + "}";
        }
        return reply + "]}";
    };
    EXPECT_EQ(StoreShareBook(Json(book(1500, 700, "拒 700")), db, 0), 0);
    Strings expected;
    for (int i = 0; i < 1500; ++i)
        if (i != 700) expected.push_back("c" + std::to_string(i) + "|1" + std::to_string(i));
    EXPECT_EQ(Rows(db, "SELECT name,mobile FROM contact_share ORDER BY id"), expected);
    EXPECT_EQ(
        Rows(db, "SELECT count(*) FROM contact_share WHERE sortid=CAST(substr(name,2) AS INT)"),
        Strings{"1499"});
    // SQLite reads the half and the "x" after it as one pair: U+10078.
    EXPECT_EQ(Rows(db, "SELECT remark,mobile FROM contact_share WHERE remark<>''"),
              Strings{"\xF0\x90\x81\xB8|15"});
    EXPECT_NE(folder.LogUtf8().find("VALUES(NULL,1,0,'','拒 700','',\t\t\t\t\t\t\t\t\t\t'1700'"),
              std::string::npos);

    EXPECT_NE(StoreShareBook(Json(book(1500, 1200, "stop")), db, 0), 0);
    EXPECT_EQ(Rows(db, "SELECT name,mobile FROM contact_share ORDER BY id"), expected);

    // The private book walks its contacts the same way.
    EXPECT_EQ(StorePersonalBook(Json(book(1500, 700, "c700")), db, 0), 0);
    expected.insert(expected.begin() + 700, "c700|1700");
    EXPECT_EQ(Rows(db, "SELECT name,mobile FROM contact_self ORDER BY id"), expected);
}

#ifndef _WIN32  // a forked child killed by a signal
void KillAtRow500(const char16_t* table, size_t rows) {
    if (std::u16string_view(table) == u"contact_share" && rows == 500) std::raise(SIGKILL);
}

// The process dies half-way through the new contacts: the next reader finds
// the previous book, groups and contacts, as it was.
TEST_F(StoreBookTest, AKilledStoreLeavesThePreviousBookWhole) {
    StoreShareBook(Json(ManyContacts(3, "old")), db, 0);
    ExecSql(db, "UPDATE contact_group_share SET name='old' WHERE id=3");
    const Strings groups = Rows(db, kGroupRows), contacts = Rows(db, "SELECT * FROM contact_share");
    ASSERT_EQ(contacts.size(), 3u);

    // The child must write to this test's file: forked, not started afresh.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            SetStoreRowHook(KillAtRow500);
            StoreShareBook(Json(ManyContacts(1000, "new")), db, 0);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(Rows(db, kGroupRows), groups);
    EXPECT_EQ(Rows(db, "SELECT * FROM contact_share"), contacts);
    // And the book can be replaced afterwards.
    StoreShareBook(Json(ManyContacts(1000, "new")), db, 0);
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM contact_share WHERE name LIKE 'new%'"),
              Strings{"1000"});
}
#endif

// The account's folder on a small disk of its own.
class StoreOnSmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
        db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
        ASSERT_EQ(StoreShareBook(Json(ManyContacts(3, "old")), db, 0), 0);
        contacts = Rows(db, "SELECT * FROM contact_share");
    }

    qntest::TestFolder folder;
    qntest::SmallDisk disk{folder.Join(u"account/wang@corp.cn"), 512 * 1024};
    std::u16string db;
    Strings contacts;
};

// The old book stays, and the caller learns that the new one was not stored.
TEST_F(StoreOnSmallDiskTest, AFullDiskKeepsThePreviousBookAndSaysSo) {
    EXPECT_EQ(StoreShareBook(Json(ManyContacts(20000, "a rather long name ")), db, 0),
              kStoreDiskFull);
    EXPECT_EQ(Rows(db, "SELECT * FROM contact_share"), contacts);
    EXPECT_NE(folder.LogUtf8().find("address book not stored"), std::string::npos);

    // A disk filled by something else: the private book cannot be stored either.
    ASSERT_TRUE(disk.Fill());
    EXPECT_EQ(StorePersonalBook(Json(ManyContacts(300, "p")), db, 0), kStoreDiskFull);
    disk.Unfill();
    EXPECT_EQ(StoreShareBook(Json(ManyContacts(30, "new")), db, 0), 0);
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM contact_share"), Strings{"30"});
}

TEST_F(StoreOnSmallDiskTest, AStoreThatRefusesWritesKeepsThePreviousBook) {
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_NE(StoreShareBook(Json(ManyContacts(10, "new")), db, 0), 0);
    EXPECT_NE(StorePersonalBook(Json(ManyContacts(10, "new")), db, 0), 0);
    EXPECT_EQ(Rows(db, "SELECT * FROM contact_share"), contacts);
}

class DamagedBookTest : public StoreBookTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::CopyFile(synctest::TemplatePath(u"Address.db"),
                                   folder.Join(u"Address.db"), false));
    }
    // The files beside the book that hold a damaged one.
    size_t KeptAside() const {
        size_t kept = 0;
        for (const auto& name : plat::ListDirectory(plat::FolderOf(db)))
            if (name.find(u".damaged") != std::u16string::npos) ++kept;
        return kept;
    }
    // Overwrites every page of the file but the first two.
    void OverwritePages() {
        std::string bytes;
        ASSERT_TRUE(plat::ReadFile(db, bytes));
        const size_t page = std::stoul(Rows(db, "PRAGMA page_size")[0]);
        ASSERT_GT(bytes.size(), 4 * page);
        for (size_t i = 2 * page; i < bytes.size(); ++i) bytes[i] = char(0x55 ^ (i & 7));
        ASSERT_TRUE(plat::WriteFile(db, bytes));
    }
};

// Garbage, an empty file, a missing file in its folder: the file is put aside
// (when there is one), the template takes its place and the book is stored.
TEST_F(DamagedBookTest, AFileThatIsNoBookIsRenewedFromTheTemplate) {
    struct Case {
        const char* name;
        std::string content;  // "-" for no file
        size_t aside;
    } cases[] = {
        {"garbage", std::string(9000, 'g'), 1},
        {"empty", "", 1},
        {"missing", "-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : plat::ListDirectory(plat::FolderOf(db)))
            plat::DeleteFile(plat::JoinPath(plat::FolderOf(db), name));
        if (c.content != "-") {
            ASSERT_TRUE(plat::WriteFile(db, c.content));
        }
        EXPECT_EQ(StoreShareBook(Json(ManyContacts(5, "n")), db, 0), 0);
        EXPECT_EQ(Rows(db, "SELECT count(*) FROM contact_share"), Strings{"5"});
        EXPECT_EQ(KeptAside(), c.aside);
    }
}

// Pages overwritten under the book: no reader notices, so the private
// book's store, the first of every sync, reads the whole file, finds the
// damage and starts afresh: the shared book's stamp goes back to the
// template's, and the next check asks for the whole shared book.
TEST_F(DamagedBookTest, OverwrittenPagesAreFoundAndMendedByTheNextSync) {
    const Strings stamp = Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'");
    ASSERT_EQ(StoreShareBook(Json(ManyContacts(2140, "a longer name to fill pages ")), db, 0), 0);
    ExecSql(db, "UPDATE web_sync SET vl=1717200000 WHERE nm='sharetime'");
    OverwritePages();

    EXPECT_EQ(StorePersonalBook(Json(R"({"addresses":[{"name":"p","groupIds":[]}]})"), db, 0), 0);
    EXPECT_EQ(KeptAside(), 1u);
    EXPECT_EQ(Rows(db, "PRAGMA integrity_check"), Strings{"ok"});
    EXPECT_EQ(Rows(db, "SELECT name FROM contact_self"), Strings{"p"});
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM contact_share"), Strings{"0"});
    EXPECT_EQ(Rows(db, "SELECT vl FROM web_sync WHERE nm='sharetime'"), stamp);
    EXPECT_NE(folder.LogUtf8().find("address book damaged"), std::string::npos);
}

// The account's folder went away (its saved login was deleted): nothing is
// made again, and the store says it failed.
TEST_F(StoreBookTest, AMissingAccountFolderIsAFailure) {
    ASSERT_TRUE(plat::DeleteTree(plat::FolderOf(db)));
    EXPECT_NE(StoreShareBook(Json(ManyContacts(3, "n")), db, 0), 0);
    EXPECT_NE(StorePersonalBook(Json(ManyContacts(3, "n")), db, 0), 0);
    EXPECT_FALSE(plat::DirectoryExists(plat::FolderOf(db)));
}

// A power cut at any moment of a store, with whatever the disk had not yet
// synced lost or torn, leaves the old book or the new one, each whole. With
// writes unsynced, as the store once wrote, it does not.
class PowerCutTest : public StoreBookTest {
protected:
    void TearDown() override { SetSqliteSyncMode(SqliteSyncMode::kDurable); }

    qntest::CrashVfs::Sweep StoreDuringPowerCuts(SqliteSyncMode mode) {
        const std::string path = plat::NativePath(db);
        const std::string book =
            "SELECT (SELECT count(*)||':'||group_concat(name) FROM contact_share)||'/'||"
            "(SELECT group_concat(name) FROM contact_group_share)";
        plat::DeleteFile(db);
        EXPECT_TRUE(plat::CopyFile(synctest::TemplatePath(u"Address.db"), db, false));
        EXPECT_EQ(StoreShareBook(Json(ManyContacts(400, "old")), db, 0), 0);
        const std::string oldBook = Rows(db, book)[0];
        std::string bytes;
        EXPECT_TRUE(plat::ReadFile(db, bytes));
        const qntest::CrashVfs::Disk before = {{path, bytes}, {path + "-journal", std::nullopt}};

        SetSqliteSyncMode(mode);
        std::vector<qntest::CrashVfs::Op> ops;
        std::string real;
        {
            qntest::CrashVfs vfs(before);
            EXPECT_EQ(StoreShareBook(Json(ManyContacts(600, "new")), db, 0), 0);
            ops = vfs.Ops();
            real = vfs.RealName();
        }
        const std::string newBook = Rows(db, book)[0];
        EXPECT_NE(oldBook, newBook);
        const std::string scratch = plat::NativePath(folder.Join(u"after"));
        plat::CreateDirectory(folder.Join(u"after"));
        auto sweep = qntest::CrashVfs::PowerCuts(before, ops, scratch, "Address.db", book.c_str(),
                                                 real.c_str(), {oldBook, newBook}, 3);
        if (mode == SqliteSyncMode::kDurable) {
            // Early cuts keep the old book, late ones the new.
            EXPECT_TRUE(sweep.seen.count(oldBook));
            EXPECT_TRUE(sweep.seen.count(newBook));
        }
        return sweep;
    }
};

TEST_F(PowerCutTest, AddressDbHoldsTheOldBookOrTheNewWhole) {
    auto sweep = StoreDuringPowerCuts(SqliteSyncMode::kDurable);
    EXPECT_GT(sweep.points, 100u);
    EXPECT_EQ(sweep.bad, 0u) << sweep.firstBad;
    sweep = StoreDuringPowerCuts(SqliteSyncMode::kOff);
    EXPECT_GT(sweep.bad, 0u) << "unsynced writes should have damaged the book somewhere";
}

}  // namespace
