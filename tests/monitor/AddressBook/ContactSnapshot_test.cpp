#include "monitor/AddressBook/ContactSnapshot.h"

#include <gtest/gtest.h>

#include "monitor/Store/AddressDbLock.h"
#include "support/SyncTestSupport.h"

using synctest::ExecSql;
using synctest::N;
using synctest::U;
using Strings = std::vector<std::string>;

namespace {

// Names that tie, NULLs, letters of both cases, LIKE's special characters and
// a quote, pinyin initials that tie with different sort ids, in both books.
std::string Books() {
    std::string sql =
        "INSERT INTO contact_group_share VALUES (1,0,'公司共享通讯录',4,0),(2,1,'云帆',4,1),"
        "(3,2,'研发',4,2);"
        "INSERT INTO contact_group_self VALUES (1,0,'私有通讯录',0,0),(2,1,'家人',1,1);";
    const char* names[] = {"王伟", "王伟", "Alice", "alice", "ALICE", "张三", "赵爽", "O'Neil",
                           "100%", "a_b", "axb", "a/b", "李娜", "", "bob", "王小二", "Wang"};
    for (int i = 0; i < 300; ++i) {
        const std::string name = names[i % 17];
        std::string quoted;
        for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        const std::string email = i % 11 == 0   ? "NULL"
                                  : i % 7 == 0 ? "'Mixed.Case" + std::to_string(i) + "@X.cn'"
                                               : "'user" + std::to_string(i) + "@x.cn;b@y.cn'";
        const std::string nameValue = i % 13 == 0 ? "NULL" : "'" + quoted + "'";
        sql += "INSERT INTO contact_share (cg_id,name,email,mobile,sortid) VALUES (" +
               std::to_string(1 + i % 3) + "," + nameValue + "," + email + ",'" +
               std::to_string(i) + "'," + std::to_string(i % 4) + ");";
        if (i % 5 == 0)
            sql += "INSERT INTO contact_self (cg_id,name,email,mobile) VALUES (" +
                   std::to_string(1 + i % 2) + "," + nameValue + "," + email + ",'p" +
                   std::to_string(i) + "');";
    }
    return sql;
}

Strings Shown(const CContactDirectory& dir) {
    Strings rows;
    for (const ContactRow& r : dir.Rows()) {
        const ListedContact& c = *r.record;
        rows.push_back(std::to_string(c.id) + "|" + (c.shared ? "s" : "p") + "|" +
                       std::to_string(c.groupId) + "|" + std::to_string(c.sortId) + "|" +
                       N(c.name) + "|" + N(c.email) + "|" + N(c.mobile) + "|" + N(*r.department) +
                       "|" + N(*r.company));
    }
    return rows;
}

// The snapshot's results are the statements' results: rows, order and count.
TEST(ContactSnapshot, SearchesGiveWhatTheStatementsGive) {
    qntest::TestFolder folder;
    const std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
    ExecSql(db, Books());
    CContactDirectory fromMemory(AddressDbPathOf(u"wang@corp.cn"));
    CContactDirectory fromFile(AddressDbPathOf(u"wang@corp.cn"));
    fromMemory.LoadGroupTrees();
    fromFile.LoadGroupTrees();
    fromFile.UseSnapshot(false);
    const char* texts[] = {"a", "A", "alice", "王", "王伟", "x.cn", "X.CN", "mixed", "%", "_",
                           "/", "'", "a_b", "a%", "100%", "@", "zzz", "u", "1", ";b@",
                           "zs", "WW", "w", "Ww", "wx", "ZS", "wangwei", "wang w", "wangw",
                           "zhangsan", "zhang'san", "xe", "an", "oneil", "lina", "ln"};
    size_t found = 0;
    for (int mode : {0, 1, 2, 3, 7}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " mode " + std::to_string(mode));
            const int a = fromMemory.OnEnChangeEditSearch(U(text), true, mode);
            const int b = fromFile.OnEnChangeEditSearch(U(text), true, mode);
            EXPECT_EQ(a, b);
            EXPECT_EQ(Shown(fromMemory), Shown(fromFile));
            EXPECT_EQ(fromMemory.SearchResultCount(), fromFile.SearchResultCount());
            found += size_t(a);
        }
        EXPECT_TRUE(fromMemory.SearchesSnapshot());
        EXPECT_FALSE(fromFile.SearchesSnapshot());
    }
    EXPECT_GT(found, 1000u);
    // The letter filter works on a search's rows as on a group's.
    fromMemory.OnEnChangeEditSearch(u"a", true, 0);
    fromFile.OnEnChangeEditSearch(u"a", true, 0);
    fromMemory.FilterByLetter(u"W");
    fromFile.FilterByLetter(u"W");
    EXPECT_EQ(Shown(fromMemory), Shown(fromFile));
}

// The window shows the book as it was when it opened: a sync that lands
// meanwhile changes nothing until the book is loaded again.
TEST(ContactSnapshot, ASyncWhileTheBookIsShownChangesItsSearchesOnlyAtTheNextLoad) {
    qntest::TestFolder folder;
    const std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
    ExecSql(db, Books());
    CContactDirectory dir(AddressDbPathOf(u"wang@corp.cn"));
    dir.LoadGroupTrees();
    const int before = dir.OnEnChangeEditSearch(u"王", true, 1);
    ExecSql(db, "DELETE FROM contact_share;");
    EXPECT_EQ(dir.OnEnChangeEditSearch(u"王", true, 1), before);
    dir.LoadGroupTrees();
    EXPECT_LT(dir.OnEnChangeEditSearch(u"王", true, 1), before);
}

// Shown, the window reads the snapshot on a worker: keystrokes before it is
// ready search the file with the same results, and a worker still waiting
// for the database lock is stopped by a reload or by the directory's end.
TEST(ContactSnapshot, ReadOnAWorkerAfterTheFirstListAndStoppedWithTheDirectory) {
    qntest::TestFolder folder;
    const std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
    ExecSql(db, Books());
    CContactDirectory fromFile(AddressDbPathOf(u"wang@corp.cn"));
    fromFile.UseSnapshot(false);
    fromFile.LoadGroupTrees();
    const int expected = fromFile.OnEnChangeEditSearch(u"zs", true, kSearchPinyin);
    ASSERT_GT(expected, 0);
    {
        auto dir = std::make_unique<CContactDirectory>(AddressDbPathOf(u"wang@corp.cn"));
        {
            AddressDbLock held;  // as a sync would: the worker must wait
            dir->LoadGroupTrees();
            dir->SelectNode(dir->SelectedNode());
            EXPECT_FALSE(dir->SearchesSnapshot());
            EXPECT_EQ(dir->OnEnChangeEditSearch(u"zs", true, kSearchPinyin), expected);
            EXPECT_EQ(Shown(*dir), Shown(fromFile));
            dir->LoadGroupTrees();  // stops the waiting worker
            dir->SelectNode(dir->SelectedNode());
        }
        ASSERT_TRUE(dir->WaitForSnapshot());
        EXPECT_EQ(dir->OnEnChangeEditSearch(u"zs", true, kSearchPinyin), expected);
        EXPECT_EQ(Shown(*dir), Shown(fromFile));
        AddressDbLock held;
        dir->LoadGroupTrees();
        dir->SelectNode(dir->SelectedNode());
        dir.reset();  // joins a worker that never got the lock
    }
}

// The snapshot searches each kind of text of all contacts in one sweep: a
// text that runs from one contact's name or address into the next one's, or
// over an empty one or a NULL, must find neither. Short texts over a few
// characters, in every order, make such neighbours many times over.
TEST(ContactSnapshot, AMatchNeverRunsFromOneContactIntoTheNext) {
    qntest::TestFolder folder;
    const std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
    // Every text of up to two characters over an alphabet, and NULL.
    auto texts = [](std::vector<std::string> alphabet) {
        std::vector<std::string> out = {"NULL", "''"};
        for (const std::string& a : alphabet) {
            out.push_back("'" + a + "'");
            for (const std::string& b : alphabet) out.push_back("'" + a + b + "'");
        }
        return out;
    };
    std::string sql =
        "INSERT INTO contact_group_share VALUES (1,0,'公司共享通讯录',4,0),(2,1,'云帆',4,1);"
        "INSERT INTO contact_group_self VALUES (1,0,'私有通讯录',0,0);";
    int i = 0;
    for (const std::string& name : texts({"a", "B", "王"}))
        for (const std::string& email : texts({"a", ";", "王"})) {
            sql += "INSERT INTO contact_share (cg_id,name,email,mobile,sortid) VALUES (2," + name +
                   "," + email + ",''," + std::to_string(i % 3) + ");";
            if (i++ % 4 == 0)
                sql += "INSERT INTO contact_self (cg_id,name,email,mobile) VALUES (1," + name +
                       "," + email + ",'');";
        }
    ExecSql(db, sql);
    CContactDirectory fromMemory(AddressDbPathOf(u"wang@corp.cn"));
    CContactDirectory fromFile(AddressDbPathOf(u"wang@corp.cn"));
    fromMemory.LoadGroupTrees();
    fromFile.LoadGroupTrees();
    fromFile.UseSnapshot(false);
    std::vector<std::string> parts;
    const std::string units[] = {"a", "b", "B", "王", ";"};
    for (const std::string& a : units) {
        parts.push_back(a);
        for (const std::string& b : units) {
            parts.push_back(a + b);
            for (const std::string& c : units) parts.push_back(a + b + c);
        }
    }
    for (int mode : {kSearchAll, kSearchName, kSearchAddress}) {
        for (const std::string& part : parts) {
            SCOPED_TRACE(part + " mode " + std::to_string(mode));
            EXPECT_EQ(fromMemory.OnEnChangeEditSearch(U(part), true, mode),
                      fromFile.OnEnChangeEditSearch(U(part), true, mode));
            EXPECT_EQ(Shown(fromMemory), Shown(fromFile));
        }
    }
    EXPECT_TRUE(fromMemory.SearchesSnapshot());
}

}  // namespace
