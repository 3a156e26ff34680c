// The address book's node of recent recipients on the simulated desktop: it
// comes with the first "确定" that typed somebody into a compose window, and
// lists, filters, searches, removes and clears as a user works it.
#include "monitor/AddressBook/RecentNode.h"
#include "monitor/AddressBook/UI/ABDlgDlg.h"
#include "platform/File.h"
#include "support/BookWindowSupport.h"

using namespace plat;
using booktest::BookTest;
using Strings = std::vector<std::string>;

namespace {

// Adds helpers for the recent node to the window fixture: finding and selecting the node, sending
// picks through a showing, and flattening the shown rows.
class RecentBookTest : public BookTest {
protected:
    // -1 while the tree has no recent node, as the tests compare.
    int RecentNode() const { return Dir().Trees().recentNode; }
    void SelectRecent() {
        // A fatal failure here returns from this helper only, so callers go on after it.
        ASSERT_GE(RecentNode(), 0);
        book->GroupTree().SelectItem(book->ItemOfNode(RecentNode()), true);
        Pump();
    }
    // Adds through the clicked element rather than a double click, so the field depends on the
    // button passed.
    void Add(const char16_t* name, int button) {
        ClickRow(book->ContactList(), RowOf(name));
        ClickElement(button);
    }
    struct Pick {
        int group;
        bool shared;
        const char16_t* name;
        int button;
    };
    // 安娜 and 李娜 of two shared groups, 王伟 of the private top group.
    const std::vector<Pick> kOfBothBooks = {{4, true, u"安娜", kBookAddTo},
                                            {1, false, u"王伟", kBookAddTo},
                                            {3, true, u"李娜", kBookAddTo}};
    // A showing for Outlook 2013 in which the contacts go out as picked.
    void SendTo(const std::vector<Pick>& picks) {
        // One showing for kind 8. Each pick selects its group in its book before its row is
        // clicked.
        OpenFor(8);
        for (const Pick& p : picks) {
            SelectGroup(p.group, p.shared);
            Add(p.name, p.button);
        }
        ClickElement(kBookConfirm);
        // Confirm hides the book once it has written, so the next OpenFor starts a new showing.
        ASSERT_FALSE(IsWindowVisible(H()));
    }
    // "name|email|group|book", "|gone" for the greyed, top to bottom.
    Strings Rows() const {
        Strings out;
        // department and company are pointers the rows carry. A private contact's department is
        // empty, as the expected rows show.
        for (const ContactRow& r : Dir().Rows())
            out.push_back(synctest::N(r.record->name) + "|" + synctest::N(r.record->email) + "|" +
                          synctest::N(*r.department) + "|" + synctest::N(*r.company) +
                          (r.gone ? "|gone" : ""));
        return out;
    }
    std::u16string RecentDb() const { return RecentDbPathOf(booktest::kAccount); }
};

TEST_F(RecentBookTest, TheNodeComesWithTheFirstConfirmThatTypedAndListsTheMostRecentFirst) {
    // A compose window gone before "确定": nothing was typed, nobody kept.
    OpenFor(8);
    // The double click adds 王伟, but the compose window is destroyed before "确定", so nothing is
    // written and nobody is remembered.
    DoubleClickRow(book->ContactList(), RowOf(u"王伟"));
    DestroyWindow(compose.top);
    ClickElement(kBookConfirm);
    OpenFor(8);
    EXPECT_EQ(RecentNode(), -1);
    // 7 items, no recent node, and no file made.
    EXPECT_EQ(book->GroupTree().GetCount(), 7);
    EXPECT_FALSE(FileExists(RecentDb()));

    SendTo({{1, false, u"王伟", kBookAddTo},
            {1, false, u"赵六", kBookAddTo},
            {3, true, u"李娜", kBookAddCc}});
    EXPECT_EQ(GetWindowText(compose.cc), u"李娜<lina@yunfan.cn>;");
    OpenFor(8);
    // The seven groups plus the recent node.
    ASSERT_EQ(book->GroupTree().GetCount(), 8);
    const GroupTrees& t = Dir().Trees();
    // The node stands after both top groups, as a top-level item.
    EXPECT_EQ(t.topLevel, (std::vector<int>{t.privateTop, t.sharedTop, RecentNode()}));
    EXPECT_EQ(book->GroupTree().GetItemText(book->ItemOfNode(RecentNode())), u"最近联系人");
    EXPECT_EQ(book->GroupTree().GetItemText(book->GroupTree().GetSelectedItem()), u"私有通讯录")
        << "the book still opens on the private top group";
    SelectRecent();
    // Listed in the order they were picked, private contacts under 私有通讯录 with an empty department.
    EXPECT_EQ(Rows(), (Strings{"王伟|laowang@qq.com||私有通讯录", "赵六|zl@qq.com||私有通讯录",
                               "李娜|lina@yunfan.cn|研发中心|公司共享通讯录"}));

    // Sent again from the node itself: on top, once.
    ClickRow(book->ContactList(), RowOf(u"李娜"));
    // 李娜 is sent again from the node, so she moves to the top and appears only once.
    ClickElement(kBookAddTo);
    ClickElement(kBookConfirm);
    OpenFor(8);
    SelectRecent();
    EXPECT_EQ(Listed(), (Strings{"李娜", "王伟", "赵六"}));
}

TEST_F(RecentBookTest, FiftyAtMostAndTheNewestPushesTheOldestOut) {
    // Fills the store directly with 50 entries; 旧0 is the oldest and 旧49 the newest.
    CRecentRecipients store(RecentDb());
    for (int i = 0; i < 50; ++i) {
        RecentEntry e;
        e.address = Utf8ToUtf16("p" + std::to_string(i) + "@old.cn");
        e.name = Utf8ToUtf16("旧" + std::to_string(i));
        ASSERT_TRUE(store.Remember({e}));
    }
    // One real send makes 51, so the oldest must go.
    SendTo({{4, true, u"张三", kBookAddBcc}});
    OpenFor(8);
    SelectRecent();
    const Strings rows = Listed();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows.front(), "张三");
    EXPECT_EQ(rows[1], "旧49");
    // With 张三 on top, 旧49 down to 旧1 fill the other 49 rows.
    EXPECT_EQ(rows.back(), "旧1") << "旧0 was the oldest";
}

TEST_F(RecentBookTest, ARenamedContactShowsItsNewNameAndAGoneOneIsGreyedYetChosen) {
    SendTo({{4, true, u"张三", kBookAddTo},
            {3, true, u"李娜", kBookAddTo},
            {2, false, u"同学甲", kBookAddTo}});
    // Per the rows expected next, this renames 李娜 and deletes 张三 from the shared book.
    synctest::ExecSql(db,
                      "UPDATE contact_share SET name='李娜娜' WHERE id=12;"
                      "DELETE FROM contact_share WHERE id=13;");
    OpenFor(8);
    SelectRecent();
    // The gone 张三 still shows the address, department and company remembered for him.
    EXPECT_EQ(Rows(), (Strings{"张三|zhangsan@yunfan.cn|存储组|公司共享通讯录|gone",
                               "李娜娜|lina@yunfan.cn|研发中心|公司共享通讯录",
                               "同学甲|tx@qq.com|同学|私有通讯录"}));

    // The gone one has no card, but goes out like anyone else.
    std::vector<BCMenu::Item> items;
    // Records the menu's items and closes it without picking.
    WhenMenuOpens([&](BCMenu& m) {
        items = m.Items();
        m.Cancel();
    });
    RightClickRow(book->ContactList(), RowOf(u"张三"));
    for (const BCMenu::Item& item : items) EXPECT_NE(item.id, UINT(kCmdShowCard));
    // A double click adds the gone contact like any other, and the text written below includes
    // him.
    DoubleClickRow(book->ContactList(), RowOf(u"张三"));
    ClickRow(book->ContactList(), RowOf(u"李娜娜"));
    ClickElement(kBookAddTo);
    ClickElement(kBookConfirm);
    EXPECT_EQ(GetWindowText(compose.to), u"张三<zhangsan@yunfan.cn>;李娜娜<lina@yunfan.cn>;");
    OpenFor(8);
    SelectRecent();
    // Sent again, the gone entry goes back on top and is still greyed.
    EXPECT_EQ(Rows()[0], "张三|zhangsan@yunfan.cn|存储组|公司共享通讯录|gone");
}

TEST_F(RecentBookTest, LettersFilterTheNodeAndTheSearchFindsTheRecentAsAnyone) {
    // 安娜 and 李娜 are of two shared groups, 王伟 of the private top group.
    SendTo(kOfBothBooks);
    OpenFor(8);
    SelectRecent();
    EXPECT_EQ(Listed(), (Strings{"安娜", "王伟", "李娜"}));
    // Letters filter by pinyin initial: W keeps 王伟, A keeps 安娜, Z keeps nobody.
    ClickElement(kBookLetterA + ('W' - 'A'));
    EXPECT_EQ(Listed(), Strings{"王伟"});
    ClickElement(kBookLetterA);
    EXPECT_EQ(Listed(), Strings{"安娜"});
    ClickElement(kBookLetterA + ('Z' - 'A'));
    EXPECT_EQ(Listed(), Strings{});
    ClickElement(kBookAllLetters);
    EXPECT_EQ(Listed(), (Strings{"安娜", "王伟", "李娜"}));

    // From the node the search looks through both books.
    TypeInSearch(u"娜");
    // Searching from the node finds both 娜 of the shared book.
    EXPECT_EQ(book->ResultLabelText(), u"搜索到联系人 2 个！");
    EXPECT_EQ(Listed(), (Strings{"安娜", "李娜"}));
    ClickElement(kBookClearSearch);
    EXPECT_EQ(Listed(), (Strings{"安娜", "王伟", "李娜"})) << "back to the node";
}

TEST_F(RecentBookTest, AnEntrysMenuRemovesItAndTheNodesMenuClearsIt) {
    SendTo(kOfBothBooks);
    OpenFor(8);
    SelectRecent();
    ClickRow(book->ContactList(), RowOf(u"王伟"));
    // The pick is set before the right-click that opens the menu.
    PickFromNextMenu(kCmdRemoveRecent);
    RightClickRow(book->ContactList(), RowOf(u"王伟"));
    Pump();
    EXPECT_EQ(Listed(), (Strings{"安娜", "李娜"}));

    std::vector<BCMenu::Item> items;
    WhenMenuOpens([&](BCMenu& m) {
        items = m.Items();
        EXPECT_TRUE(m.PickItem(kCmdClearRecent));
    });
    // Right-clicks the node's own row in the group tree.
    RightClickRow(book->GroupTree(), book->GroupTree().RowOfItem(book->ItemOfNode(RecentNode())));
    Pump();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().text, u"清空最近联系人");
    // Clearing removes the node, leaves 7 items, selects the private top group again and empties
    // the store.
    EXPECT_EQ(RecentNode(), -1);
    EXPECT_EQ(book->GroupTree().GetCount(), 7);
    EXPECT_EQ(Listed(), (Strings{"王伟", "赵六"})) << "the private top group again";
    EXPECT_TRUE(CRecentRecipients(RecentDb()).List().empty());

    // A group's menu has no such item.
    WhenMenuOpens([&](BCMenu& m) {
        items = m.Items();
        m.Cancel();
    });
    // Row 0 is a group.
    RightClickRow(book->GroupTree(), 0);
    Pump();
    for (const BCMenu::Item& item : items) EXPECT_NE(item.id, UINT(kCmdClearRecent));
}

TEST_F(RecentBookTest, ASecondAccountSeesNoneOfTheFirsts) {
    SendTo({{1, false, u"王伟", kBookAddTo}});
    // A second account with its own database and the same books, but no recent file.
    const std::u16string other = synctest::MakeAccountDb(m_folder, u"li@yunfan.cn");
    synctest::ExecSql(other, booktest::kBooks);
    book->SetAccount(u"li@yunfan.cn", u"secret");
    OpenFor(8);
    // The new account has nothing remembered, so no node.
    EXPECT_EQ(RecentNode(), -1);
    EXPECT_EQ(book->GroupTree().GetCount(), 7);
    // Back to the first account, whose node is still there with 王伟.
    book->SetAccount(booktest::kAccount, u"secret");
    OpenFor(8);
    SelectRecent();
    EXPECT_EQ(Listed(), Strings{"王伟"});
}

}  // namespace
