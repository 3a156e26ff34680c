// The group tree (expand icons, one selected group) and the recipient lists
// (rows of name and address, several selected, the double-click notice).
#include "monitor/Controls/TreeCtrlEx.h"
#include "monitor/Controls/TreeCtrlSp.h"
#include "support/WidgetsTestSupport.h"

using namespace plat;
using qntest::WidgetsTest;

namespace {

// Each test has two top-level books: the company book with sales (which holds the east region) and
// research under it, and the personal book. That makes five items, all closed. Notices and child
// events caused by building the tree are cleared, so the tests count only their own.
class GroupTreeTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        ASSERT_TRUE(tree.Create(frame.GetSafeHwnd(), 1003, RECT{0, 0, 178, 190}));
        company = tree.InsertItem(u"公司通讯录", TVI_ROOT, 1);
        sales = tree.InsertItem(u"销售部", company, 2);
        east = tree.InsertItem(u"华东区", sales, 3);
        tree.InsertItem(u"研发部", company, 4);
        personal = tree.InsertItem(u"个人通讯录", TVI_ROOT, 5);
        Pump();
        frame.notices.clear();
        frame.childEvents.clear();
    }
    HWND h() const { return tree.GetSafeHwnd(); }
    // Rows are 26 pixels high, and this gives the vertical middle of a row.
    static int RowY(int row) { return row * 26 + 13; }
    // The middle of a row's expand icon.
    POINT Icon(int row) const {
        RECT r = tree.IconRect(row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    CTreeCtrlSp tree;
    HTREEITEM company, sales, east, personal;
};

TEST_F(GroupTreeTest, GroupsStartClosedAndTheIconOpensAndClosesThem) {
    EXPECT_EQ(tree.GetCount(), 5);
    // With every group closed, only the company (row 0) and personal (row 1) books show. So y = 27
    // falls in row 1, which covers 26 to 51.
    EXPECT_EQ(tree.ItemOfRow(1), personal);  // 26-pixel rows, subgroups hidden
    EXPECT_EQ(tree.RowAt(20, 27), 1);
    // Opening the company book gives the rows company, sales, research and personal.
    Click(h(), Icon(0).x, Icon(0).y);
    EXPECT_TRUE(tree.IsExpanded(company));
    EXPECT_EQ(tree.ItemOfRow(1), sales);
    EXPECT_EQ(tree.ItemOfRow(3), personal);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);  // the icon does not select
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_ITEMEXPANDED), 1);
    // A group without subgroups has no icon to click: the click selects it.
    Click(h(), Icon(3).x, Icon(3).y);
    EXPECT_EQ(tree.GetSelectedItem(), personal);
    // Double-clicking sales (row 1) opens it, so east is inserted as row 2.
    DoubleClick(h(), 100, RowY(1));
    EXPECT_EQ(tree.ItemOfRow(2), east);
}

TEST_F(GroupTreeTest, ASelectionIsToldOnceAndClosingAGroupTakesTheSelectionUp) {
    // Selecting east from code opens the company and sales groups, so the rows read company,
    // sales, east.
    tree.SelectItem(east);  // opens its parents
    EXPECT_EQ(tree.RowOfItem(east), 2);
    EXPECT_TRUE(frame.notices.empty());  // set by the program: no notice
    // Clicking the item that is already selected sends no change notice.
    Click(h(), 100, RowY(2));
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_SELCHANGED), 0);  // already selected
    Click(h(), 100, RowY(1));
    EXPECT_EQ(tree.GetSelectedItem(), sales);
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_SELCHANGED), 1);
    EXPECT_EQ(frame.CountChild(1, h()), 1);
    tree.SelectItem(east);
    // Closing a group that hides the selected item moves the selection up to that group, and this
    // counts as a user change (the second notice).
    Click(h(), Icon(0).x, Icon(0).y);  // close the company book
    EXPECT_EQ(tree.GetSelectedItem(), company);
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_SELCHANGED), 2);
}

// Right opens a closed group, and on an open group it moves to its first child. Left on a child
// goes to its parent, and on an open group it closes that group.
TEST_F(GroupTreeTest, RightAndLeftOpenCloseAndWalkTheLevels) {
    Click(h(), 100, RowY(0));
    Key(VK_RIGHT);
    EXPECT_TRUE(tree.IsExpanded(company));
    Key(VK_RIGHT);
    EXPECT_EQ(tree.GetSelectedItem(), sales);
    Key(VK_DOWN);  // over the closed sales group to its sibling
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetNextSiblingItem(sales));
    Key(VK_LEFT);
    EXPECT_EQ(tree.GetSelectedItem(), company);
    Key(VK_LEFT);
    EXPECT_FALSE(tree.IsExpanded(company));
}

// Deleting everything while an item is selected sends one change notice, because the selection
// becomes empty.
TEST_F(GroupTreeTest, EmptyingTheTreeTellsTheParentThatNothingIsSelected) {
    Click(h(), 100, RowY(1));
    frame.notices.clear();
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_SELCHANGED), 1);
    tree.DeleteAllItems();  // nothing selected: nothing told
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_SELCHANGED), 1);
}

class RecipientListTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        ASSERT_TRUE(to.Create(frame.GetSafeHwnd(), 1011, RECT{0, 0, 268, 150}));
        for (int i = 0; i < 4; ++i)
            to.InsertItem(u"Recv", u"收件人" + std::u16string(1, char16_t(u'1' + i)),
                          u"user" + std::u16string(1, char16_t(u'1' + i)) + u"@corp.cn",
                          uintptr_t(10 + i));
        Pump();
        frame.notices.clear();
    }
    HWND h() const { return to.GetSafeHwnd(); }
    // Recipient rows are 24 pixels high, and this gives a row's vertical middle.
    static int RowY(int row) { return row * 24 + 12; }
    CTreeCtrlEx to;
};

// Ctrl adds row 2 to row 0. Shift then replaces the set with the span from the last clicked row
// (2) to row 3, giving {2, 3}. Each of the three clicks sends one notice.
TEST_F(RecipientListTest, SeveralEntriesAreSelectedWithCtrlAndShift) {
    Click(h(), 50, RowY(0));
    ClickWith(h(), 50, RowY(2), MK_CONTROL);
    EXPECT_EQ(to.GetSelectedItems(), (std::vector<int>{0, 2}));
    ClickWith(h(), 50, RowY(3), MK_SHIFT);
    EXPECT_EQ(to.GetSelectedItems(), (std::vector<int>{2, 3}));
    EXPECT_EQ(frame.Count(WM_NOTIFY, TVN_SELCHANGED), 3);
    EXPECT_EQ(to.RowHeight(), 24);
    EXPECT_EQ(to.GetItem(3).email, u"user4@corp.cn");
}

// The double-click is told through WM_AB_TREEDBLCLK, counted under the list's window handle. The
// double-click also drops the earlier selection of rows 0 and 1.
TEST_F(RecipientListTest, ADoubleClickLeavesOnlyThatEntrySelectedAndPostsTheNotice) {
    Click(h(), 50, RowY(0));
    ClickWith(h(), 50, RowY(1), MK_CONTROL);
    DoubleClick(h(), 50, RowY(2));
    EXPECT_EQ(to.GetSelectedItems(), (std::vector<int>{2}));
    ASSERT_EQ(frame.Count(WM_AB_TREEDBLCLK, int(reinterpret_cast<intptr_t>(h()))), 1);
    // What the address book does with it: remove the selected entries.
    for (int row : to.GetSelectedItems()) to.DeleteItem(row);
    // Deleting row 2 shifts the last entry up, so row 2 now carries data 13 and nothing stays
    // selected.
    EXPECT_EQ(to.GetCount(), 3);
    EXPECT_EQ(to.GetItemData(2), 13u);
    EXPECT_TRUE(to.GetSelectedItems().empty());
}

TEST_F(RecipientListTest, ADoubleClickBelowTheEntriesDoesNothing) {
    // Row 6 starts at y = 156, past the four entries and below the 150-pixel window, so no entry
    // is hit.
    DoubleClick(h(), 50, RowY(6));
    EXPECT_EQ(frame.Count(WM_AB_TREEDBLCLK, int(reinterpret_cast<intptr_t>(h()))), 0);
    EXPECT_TRUE(to.GetSelectedItems().empty());
}

}  // namespace
