/*
 * Checks that the recent-recipients node finds each remembered entry again in the current address
 * book by its address, not by the row number it was stored with. The fixture fills an account
 * database with a private and a shared book. The test remembers four picks through node.Store(),
 * rewrites the books with SQL as a sync could, and compares Load(), flattened by Listed(), with
 * the rows each address now has. It then reads the recent database beside the account database to
 * see that the id and book found were written back.
 */
#include "monitor/AddressBook/RecentNode.h"

#include <gtest/gtest.h>

#include "support/SyncTestSupport.h"

using synctest::ExecSql;
using synctest::N;
using Strings = std::vector<std::string>;

namespace {

// One account string both makes the account database and names the address database the node
// reads, so the test's SQL and the node see the same file.
constexpr char16_t kAccount[] = u"wang@corp.cn";

// Private contact 1 and shared contact 1 share an id, so an entry needs its book as well as its
// id. 王伟's two addresses are split by ';'.
const char kBooks[] = R"SQL(
INSERT INTO contact_group_self VALUES (1,0,'私有通讯录',0,0), (2,1,'客户',1,1);
INSERT INTO contact_group_share VALUES (1,0,'公司共享通讯录',4,0), (2,1,'研发中心',4,1);
INSERT INTO contact_self (id,cg_id,name,email,mobile) VALUES (1,2,'客户甲','kh@qq.com','');
INSERT INTO contact_share (id,cg_id,name,email,mobile,sortid) VALUES
  (1,2,'王伟','wangwei@x.cn;wei@y.cn','138',0), (2,2,'李娜','lina@x.cn','',0),
  (3,2,'张三','zhangsan@x.cn','',0);
)SQL";

// Every pick comes from group 2, whose name differs by book, so the group name follows the shared
// flag.
RecentEntry Picked(const char16_t* address, const char16_t* name, bool shared, int id) {
    RecentEntry e;
    e.address = address;
    e.name = name;
    e.shared = shared;
    e.contactId = id;
    e.groupId = 2;
    e.groupName = shared ? u"研发中心" : u"客户";
    return e;
}

class RecentNodeTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the account database made by db's initializer already
    // exists.
    void SetUp() override { ExecSql(db, kBooks); }
    // "name|email|id|book" per entry, "gone" for the gone.
    Strings Listed() const {
        Strings out;
        for (const RecentListed& l : node.Load())
            out.push_back(N(l.record.name) + "|" + N(l.record.email) + "|" +
                          std::to_string(l.record.id) + "|" +
                          (l.record.shared ? "shared" : "private") + (l.gone ? "|gone" : ""));
        return out;
    }

    qntest::TestFolder folder;
    std::u16string db = synctest::MakeAccountDb(folder, kAccount);
    // Members are built in declaration order: folder, then db, then the node, whose path points
    // into the folder db just made.
    CRecentNode node{AddressDbPathOf(kAccount)};
};

// A sync numbers the rows afresh and may rename, move or drop anybody: each
// entry follows its address, never the number alone.
TEST_F(RecentNodeTest, EachEntryIsTheBooksCurrentRowOfItsAddress) {
    ASSERT_TRUE(node.Store().Remember(
        {Picked(u"wangwei@x.cn", u"王伟", true, 1), Picked(u"LINA@x.cn", u"李娜", true, 2),
         Picked(u"zhangsan@x.cn", u"张三", true, 3), Picked(u"kh@qq.com", u"客户甲", false, 1)}));
    ExecSql(db,
            "UPDATE contact_share SET name='王大伟' WHERE id=1;"  // renamed
            "UPDATE contact_share SET id=9 WHERE id=2;"           // renumbered
            "INSERT INTO contact_share (id,cg_id,name,email) VALUES (2,2,'钱八','qb@x.cn');"
            "DELETE FROM contact_share WHERE id=3;"  // gone
            "DELETE FROM contact_self WHERE id=1;"   // moved to the other book
            "INSERT INTO contact_share (id,cg_id,name,email) VALUES (7,2,'客户甲','kh@qq.com');");
    // List()[2] is 张三's entry, in the listing's order. A gone entry shows an id that GoneId
    // derives from its stored key, not a book row id.
    const Strings expected = {"王大伟|wangwei@x.cn|1|shared", "李娜|lina@x.cn|9|shared",
                              "张三|zhangsan@x.cn|" +
                                  std::to_string(CRecentNode::GoneId(node.Store().List()[2].key)) +
                                  "|shared|gone",
                              "客户甲|kh@qq.com|7|shared"};
    EXPECT_EQ(Listed(), expected);
    // Where they were found is kept, for the next listing to look there first.
    EXPECT_EQ(
        synctest::Rows(RecentDbPathBeside(db),
                       "select address,contact_id,shared from recent_recipients order by seq"),
        (Strings{"kh@qq.com|7|1", "zhangsan@x.cn|3|1", "LINA@x.cn|9|1", "wangwei@x.cn|1|1"}));
    // Listing again after the write-back must give the same rows, so storing where the entries
    // were found changes nothing that is shown.
    EXPECT_EQ(Listed(), expected);
}

}  // namespace
