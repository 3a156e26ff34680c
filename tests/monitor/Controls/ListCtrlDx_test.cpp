// The list with its header: bulk insertion, the selection rules, the
// notifications, keys and scrolling, and the header's clicks and dividers.
#include "platform/window/TestDesktop.h"
#include "monitor/Controls/ListCtrlDx.h"
#include "support/WidgetsTestSupport.h"

using namespace plat;
using qntest::WidgetsTest;

namespace {

class ListTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        // The list is child 1008 of the test frame and is 280 by 190 pixels, so only a few of the
        // 20 rows fit under the header and later tests can scroll.
        ASSERT_TRUE(list.Create(frame.GetSafeHwnd(), 1008, RECT{0, 0, 280, 190}));
        list.InsertColumn(0, u"姓名", 80);
        list.InsertColumn(1, u"电子邮件地址", 200);
        std::vector<CListCtrlDx::Row> rows;
        // Row i is named "name" plus the letter u'a'+i, from "namea" to "namet", and carries 100+i
        // as its data, so GetItemData(19) gives 119.
        for (int i = 0; i < 20; ++i)
            rows.push_back(
                {{u"name" + std::u16string(1, char16_t(u'a' + i)), u"x@y"}, uintptr_t(100 + i)});
        list.InsertItems(std::move(rows));
        // Pump runs before the clear so that notices queued while the list was built are delivered
        // and then dropped; in the other order they would land in the first test's counts.
        Pump();
        frame.notices.clear();
        frame.childEvents.clear();
    }
    HWND h() const { return list.GetSafeHwnd(); }
    // The middle of a visible row, in the list's client coordinates.
    int RowY(int row) const { return CHeaderCtrlCl::kHeight + (row - list.TopLine()) * 22 + 11; }
    CListCtrlDx list;
};

TEST_F(ListTest, ManyRowsGoInAtOnceWithOneRepaint) {
    int paints = GetPaintCount(h());
    std::vector<CListCtrlDx::Row> rows(5000,
                                       CListCtrlDx::Row{{u"张三", u"zhang@corp.cn", u"部门"}, 7});
    // The 20 expected here is the row count before the call, and the 5000 new rows follow it, so
    // the last one is row 5019.
    EXPECT_EQ(list.InsertItems(std::move(rows)), 20);
    Pump();
    EXPECT_EQ(list.GetItemCount(), 5020);
    // The whole batch costs exactly one paint, counted across the Pump that delivers it.
    EXPECT_EQ(GetPaintCount(h()) - paints, 1);
    EXPECT_EQ(list.GetItemText(5019, 1), u"zhang@corp.cn");
    // Rows already there keep their data: row 19 still carries 100+19.
    EXPECT_EQ(list.GetItemData(19), 119u);
    EXPECT_TRUE(list.IsBarShown());
    EXPECT_EQ(list.RowHeight(), 22);
}

TEST_F(ListTest, ClicksSelectOneCtrlTogglesAndShiftTakesTheRangeFromTheAnchor) {
    // Trace: a click on 1 gives {1}, Ctrl on 3 gives {1,3} and moves the anchor to 3, Shift on 5
    // replaces all with 3..5, Ctrl on 4 toggles it off, and a plain click on 2 gives {2}.
    Click(h(), 40, RowY(1));
    ClickWith(h(), 40, RowY(3), MK_CONTROL);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{1, 3}));
    ClickWith(h(), 40, RowY(5), MK_SHIFT);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{3, 4, 5}));
    ClickWith(h(), 40, RowY(4), MK_CONTROL);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{3, 5}));
    Click(h(), 40, RowY(2));
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{2}));
    // Each of the five clicks gives one LVN_ITEMCHANGED, one child event of kind 1 and one
    // NM_CLICK, however many rows it touched.
    EXPECT_EQ(frame.Count(WM_NOTIFY, LVN_ITEMCHANGED), 5);
    EXPECT_EQ(frame.CountChild(1, h()), 5);
    EXPECT_EQ(frame.Count(WM_NOTIFY, NM_CLICK), 5);
    // Clicking the one selected row again changes nothing.
    Click(h(), 40, RowY(2));
    EXPECT_EQ(frame.Count(WM_NOTIFY, LVN_ITEMCHANGED), 5);
    // The click also takes the keyboard focus into the list.
    EXPECT_EQ(GetFocus(), h());
}

TEST_F(ListTest, DoubleAndRightClicksAreToldAndARightClickSelectsItsRow) {
    DoubleClick(h(), 40, RowY(0));
    EXPECT_EQ(frame.Count(WM_NOTIFY, NM_DBLCLK), 1);
    // The double click also selects the row it lands on.
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{0}));
    ClickWith(h(), 40, RowY(2), MK_CONTROL);
    // On a selected row the selection stays, for the menu to act on all of it.
    PostMessage(h(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, RowY(2)));
    Pump();
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{0, 2}));
    // Row 6 is not selected, so the right click replaces the whole selection with it.
    PostMessage(h(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, RowY(6)));
    Pump();
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{6}));
    // Both right clicks are told with NM_RCLICK, whether or not they changed the selection.
    EXPECT_EQ(frame.Count(WM_NOTIFY, NM_RCLICK), 2);
}

TEST_F(ListTest, KeysMoveExtendAndSelectAllAndTheViewFollows) {
    Click(h(), 40, RowY(0));
    Key(VK_DOWN);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{1}));
    // Shift+Down extends from the anchor at row 1, one row per press.
    KeyWith(VK_DOWN, VK_SHIFT);
    KeyWith(VK_DOWN, VK_SHIFT);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{1, 2, 3}));
    Key(VK_END);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{19}));
    // The integer division drops a row that is only partly shown, so End leaves row 19 as the last
    // whole visible row and TopLine at 20 - page.
    int page = (190 - CHeaderCtrlCl::kHeight) / 22;
    EXPECT_EQ(list.TopLine(), 20 - page);
    // Ctrl+A is made by holding Ctrl in the faked key state while the 'A' key-down is handled;
    // releasing it afterwards keeps later keys unmodified.
    SetKeyState(VK_CONTROL, true);
    PostMessage(h(), WM_KEYDOWN, 'A', 0);
    Pump();
    SetKeyState(VK_CONTROL, false);
    EXPECT_EQ(list.SelectedCount(), 20);
    Key(VK_HOME);
    EXPECT_EQ(list.TopLine(), 0);
}

TEST_F(ListTest, RemovingRowsKeepsTheSelectionOnTheSameRows) {
    Click(h(), 40, RowY(2));
    ClickWith(h(), 40, RowY(5), MK_CONTROL);
    // With rows 2 and 5 selected, deleting row 0 moves them to 1 and 4, and inserting at 0 moves
    // them back to 2 and 5.
    list.DeleteItem(0);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{1, 4}));
    EXPECT_EQ(list.GetItemData(1), 102u);
    list.InsertItem(0, u"first", 1);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{2, 5}));
    // Clearing here lets the count below see only DeleteAllItems, which tells the whole clear as a
    // single change.
    frame.notices.clear();
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetSelectedItems().empty());
    EXPECT_EQ(frame.Count(WM_NOTIFY, LVN_ITEMCHANGED), 1);
    // With no rows, the bar is hidden again.
    EXPECT_FALSE(list.IsBarShown());
}

TEST_F(ListTest, TheWheelAndTheBarScrollTheRows) {
    // One notch down (-120) scrolls three rows, and SB_LINEUP then takes back one.
    PostMessage(h(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    Pump();
    EXPECT_EQ(list.TopLine(), 3);
    SendMessage(h(), WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(list.TopLine(), 2);
    EXPECT_EQ(list.ScrollBar().GetScrollPos(), 2);
    // A row's place moves with the view.
    EXPECT_EQ(list.RowAt(40, RowY(2)), 2);
    // A point one pixel under the header hits the top visible row, which is now row 2.
    EXPECT_EQ(list.RowAt(40, CHeaderCtrlCl::kHeight + 1), 2);
}

TEST_F(ListTest, AClickOnAHeadIsToldAndADraggedDividerChangesTheWidth) {
    HWND head = list.Header().GetSafeHwnd();
    // At x 120 the click falls inside column 1, which starts at the first column's 80-pixel edge.
    Click(head, 120, 12);
    EXPECT_EQ(list.Header().ClickedColumn(), 1);
    EXPECT_EQ(frame.Count(WM_NOTIFY, HDN_ITEMCLICK), 1);
    Press(head, 80, 12);  // the divider after the first column
    MoveTo(head, 130, 12);
    Release(head, 130, 12);
    // A press on the divider at x 80, dragged to x 130, makes the first column 130 pixels wide.
    EXPECT_EQ(list.Header().GetColumnWidth(0), 130);
    EXPECT_EQ(frame.Count(WM_NOTIFY, HDN_ITEMCLICK), 1);  // a drag is no click
    Press(head, 130, 12);
    // Dragging past the left edge stops at kMinWidth rather than reaching zero or going negative.
    MoveTo(head, 0, 12);
    Release(head, 0, 12);
    EXPECT_EQ(list.Header().GetColumnWidth(0), CHeaderCtrlCl::kMinWidth);
}

// What the cut-text tip shows: empty while none shows.
std::u16string ShownTip(const CRowView& view) {
    // The list may have no tip at all, which counts the same as a hidden tip.
    const CSkinToolTip* tip = view.CutTextTip();
    return tip && tip->IsShown() ? tip->Text() : u"";
}

TEST_F(ListTest, ACutCellShowsWholeInATipThatGoesWhenTheMouseDoes) {
    // The address is far wider than the 200-pixel second column, while "namea" fits in the first.
    const std::u16string whole = u"first.last.department@mail.example-company.com.cn";
    list.SetItemText(0, 1, whole);
    MoveTo(h(), 40, RowY(0));
    Advance(600);
    EXPECT_EQ(ShownTip(list), u"") << "a name that fits";
    MoveTo(h(), 150, RowY(0));
    // After 400 ms of rest nothing shows, but after 600 ms it does, so the tip appears somewhere
    // between the two.
    Advance(400);
    EXPECT_EQ(ShownTip(list), u"") << "before the mouse rested";
    Advance(200);
    EXPECT_EQ(ShownTip(list), whole);
    // The move to row 1 hides the tip at once, with no clock advance.
    MoveTo(h(), 150, RowY(1));
    EXPECT_EQ(ShownTip(list), u"") << "the row below fits";

    // The mouse leaves for a place the list hears nothing of.
    MoveTo(h(), 150, RowY(0));
    Advance(600);
    ASSERT_EQ(ShownTip(list), whole);
    // SetCursorPos moves the pointer with no mouse message to the list, yet the tip is gone within
    // 200 ms.
    SetCursorPos(1900, 1070);
    Advance(200);
    EXPECT_EQ(ShownTip(list), u"");
    MoveTo(h(), 150, RowY(0));
    Advance(200);
    // A rest of only 200 ms, then the leave: the pending show is dropped and does not appear even
    // 600 ms later.
    SetCursorPos(1900, 1070);
    Advance(600);
    EXPECT_EQ(ShownTip(list), u"") << "a rest cut short";

    // Other rows come under the mouse.
    MoveTo(h(), 150, RowY(0));
    Advance(600);
    ASSERT_EQ(ShownTip(list), whole);
    // SendMessage scrolls a different row under the resting mouse, and the tip is gone by the time
    // the call returns.
    SendMessage(h(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(ShownTip(list), u"");
}

}  // namespace
