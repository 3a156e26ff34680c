/*
 * Exercises the per-account store of recent recipients on its own. Remember() puts a batch on top,
 * List() reads it back newest first, and Remove() and Clear() drop entries. The fixture makes the
 * account's database so that the store's path lies in an existing folder. The tests then check
 * order, the merging of an address sent again in other capitals, the cap of fifty, the file's
 * owner-only access, a fresh start after a damaged file and the refusal to write for an account
 * without a folder.
 */
#include "monitor/AddressBook/RecentRecipients.h"

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/FileAccess.h"
#include "support/SyncTestSupport.h"

using synctest::N;
using Strings = std::vector<std::string>;

namespace {

constexpr char16_t kAccount[] = u"wang@corp.cn";

// Only the texts are set; shared, ids and group id keep their defaults.
RecentEntry Sent(std::u16string address, std::u16string name = u"", std::u16string group = u"") {
    RecentEntry e;
    e.address = std::move(address);
    e.name = std::move(name);
    e.groupName = std::move(group);
    return e;
}

class RecentRecipientsTest : public ::testing::Test {
protected:
    // "address|name|group" per entry, most recent first.
    Strings Listed() const {
        Strings out;
        for (const RecentEntry& e : store.List())
            out.push_back(N(e.address) + "|" + N(e.name) + "|" + N(e.groupName));
        return out;
    }

    qntest::TestFolder folder;
    std::u16string db = synctest::MakeAccountDb(folder, kAccount);
    // Built after db, so RecentDbPathOf(kAccount) names a file in the folder that MakeAccountDb
    // created.
    CRecentRecipients store{RecentDbPathOf(kAccount)};
};

TEST_F(RecentRecipientsTest, ASendingIsNewestFirstAndAnAddressSentAgainMovesUpOnce) {
    EXPECT_TRUE(store.List().empty());
    EXPECT_FALSE(plat::FileExists(RecentDbPathOf(kAccount))) << "a listing makes no file";
    EXPECT_FALSE(store.HasEntries());

    // The entry with an empty address is not kept. O'Neil's quote must reach the file and come
    // back unchanged.
    ASSERT_TRUE(store.Remember(
        {Sent(u"a@x.cn", u"甲", u"研发"), Sent(u"b@x.cn", u"O'Neil"), Sent(u"", u"无地址")}));
    EXPECT_EQ(Listed(), (Strings{"a@x.cn|甲|研发", "b@x.cn|O'Neil|"}));

    // The same person in other capitals, without a group this time: one entry,
    // on top, the group it had kept.
    ASSERT_TRUE(store.Remember({Sent(u"c@x.cn", u"丙"), Sent(u"A@X.cn", u"甲二")}));
    EXPECT_EQ(Listed(), (Strings{"c@x.cn|丙|", "A@X.cn|甲二|研发", "b@x.cn|O'Neil|"}));
    EXPECT_TRUE(store.HasEntries());

    ASSERT_TRUE(store.Remove(store.List()[1].key));
    EXPECT_EQ(Listed(), (Strings{"c@x.cn|丙|", "b@x.cn|O'Neil|"}));
    ASSERT_TRUE(store.Clear());
    EXPECT_TRUE(store.List().empty());
    EXPECT_FALSE(store.HasEntries());
}

TEST_F(RecentRecipientsTest, OnlyTheFiftyMostRecentAreKept) {
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(store.Remember({Sent(plat::Utf8ToUtf16("p" + std::to_string(i) + "@x.cn"))}));
    const std::vector<RecentEntry> kept = store.List();
    ASSERT_EQ(kept.size(), 50u);
    // Sixty single sends keep p10 to p59: 59 − 50 + 1 = 10 is the oldest left.
    EXPECT_EQ(N(kept.front().address), "p59@x.cn");
    EXPECT_EQ(N(kept.back().address), "p10@x.cn");
    EXPECT_EQ(synctest::Rows(RecentDbPathOf(kAccount), "select count(*) from recent_recipients"),
              Strings{"50"})
        << "the older ones are gone from the file, not only from the list";
}

TEST_F(RecentRecipientsTest, TheFileIsTheOwnersOnlyFromItsFirstEntry) {
    ASSERT_TRUE(store.Remember({Sent(u"a@x.cn")}));
    EXPECT_TRUE(plat::IsOwnerOnly(RecentDbPathOf(kAccount)));
}

// Written without syncs to the disk, the file may be found damaged after a
// power cut: the next mail starts it afresh rather than failing for ever.
TEST_F(RecentRecipientsTest, ADamagedFileIsMadeAfreshByTheNextSending) {
    // 4096 'x' bytes are no database. Listing finds nothing, and the next Remember starts a new
    // file.
    ASSERT_TRUE(plat::WriteFile(RecentDbPathOf(kAccount), std::string(4096, 'x')));
    EXPECT_TRUE(store.List().empty());
    ASSERT_TRUE(store.Remember({Sent(u"a@x.cn", u"甲")}));
    EXPECT_EQ(Listed(), Strings{"a@x.cn|甲|"});
}

TEST_F(RecentRecipientsTest, AnAccountWithoutAFolderWritesNothing) {
    // This account has no folder. Remember fails, and the test checks that it made no folder
    // either.
    CRecentRecipients stranger(RecentDbPathOf(u"nobody@corp.cn"));
    EXPECT_FALSE(stranger.Remember({Sent(u"a@x.cn")}));
    EXPECT_FALSE(plat::DirectoryExists(plat::JoinPath(folder.Path(), u"account/nobody@corp.cn")));
    EXPECT_TRUE(store.List().empty()) << "the other account's list";
}

}  // namespace
