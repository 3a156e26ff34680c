/*
 * Loads a ContactCard from an account database through CardToDB. The same id 5 is seeded in both
 * contact_share and contact_self with different people, so the bool argument alone picks the
 * table. The tests cover the field mapping, a reused card being cleared, the return codes for a
 * missing row and a missing table, and Load blocking while an AddressDbLock is held.
 */
#include "monitor/CardSetup/CardToDB.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "monitor/Store/AddressDbLock.h"
#include "support/SyncTestSupport.h"

namespace {

class CardToDBTest : public ::testing::Test {
protected:
    // Both rows use id 5, and the contact_self row leaves alias and most other columns null, so a
    // leftover value from the shared contact would show.
    void SetUp() override {
        synctest::ExecSql(
            db,
            "INSERT INTO contact_share (id,cg_id,name,alias,email,sex,birthday,province,city,"
            "company_name,company_department,family_member,remark) VALUES "
            "(5,3,'王伟','小王','ww@yunfan.cn;wei@y.cn','男','19850412','广东省','广州市',"
            "'云帆科技','研发中心','妻子、女儿','老同事');"
            "INSERT INTO contact_self (id,cg_id,name,email,birthday) VALUES "
            "(5,2,'李娜','lina@qq.com','1990-1-2');");
    }
    qntest::TestFolder folder;
    // Members are initialised in declaration order, so folder exists before db is created inside
    // it; swapping these two declarations would break the fixture.
    std::u16string db = synctest::MakeAccountDb(folder, u"wang@yunfan.cn");
};

TEST_F(CardToDBTest, TheSharedAndThePrivateTableEachForItsOwnContactOfOneId) {
    ContactCard card;
    ASSERT_EQ(CardToDB(db).Load(5, true, card), 0);
    EXPECT_EQ(card.cg_id, 3);
    EXPECT_EQ(card.name, u"王伟");
    EXPECT_EQ(card.alias, u"小王");
    EXPECT_EQ(card.email, u"ww@yunfan.cn;wei@y.cn");
    EXPECT_EQ(card.sex, u"男");
    EXPECT_EQ(card.province, u"广东省");
    EXPECT_EQ(card.city, u"广州市");
    EXPECT_EQ(card.company_department, u"研发中心");
    EXPECT_EQ(card.family_member, u"妻子、女儿");
    EXPECT_EQ(card.remark, u"老同事");
    EXPECT_EQ(card.tel, u"");

    // Loading into the same card proves Load empties fields the new row lacks instead of keeping
    // the previous contact's values.
    ASSERT_EQ(CardToDB(db).Load(5, false, card), 0);
    EXPECT_EQ(card.name, u"李娜");
    EXPECT_EQ(card.birthday, u"1990-1-2");
    EXPECT_EQ(card.alias, u"") << "nothing of the other contact is left";
}

TEST_F(CardToDBTest, NoRowOrNoDatabaseLeavesTheCardEmpty) {
    ContactCard card;
    card.name = u"old";
    // A missing id returns 1, while the dropped table below gives some other nonzero code; both
    // leave the card empty.
    EXPECT_EQ(CardToDB(db).Load(99, true, card), 1);
    EXPECT_EQ(card.name, u"");
    synctest::ExecSql(db, "DROP TABLE contact_self;");
    card.name = u"old";
    EXPECT_NE(CardToDB(db).Load(5, false, card), 0);
    EXPECT_EQ(card.name, u"");
    EXPECT_NE(folder.LogUtf8().find("contact_self"), std::string::npos) << "the failure is logged";
}

TEST_F(CardToDBTest, TheCardWaitsForTheDatabaseLock) {
    // The future is declared outside the locked scope because a std::async future blocks in its
    // destructor; it must outlive the lock so the lock can be released first.
    std::future<int> read;
    {
        AddressDbLock sync;  // as a sync replacing the book holds it
        read = std::async(std::launch::async, [this] {
            ContactCard card;
            return CardToDB(db).Load(5, true, card);
        });
        // While the lock is held, the load must not finish within 200 ms; leaving the scope
        // releases the lock, and get() must then return 0.
        EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    }
    EXPECT_EQ(read.get(), 0);
}

}  // namespace
