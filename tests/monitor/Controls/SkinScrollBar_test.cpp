// The scroll bar on the hand-driven clock (arrows that repeat while held,
// the track by pages, the dragged thumb) and the progress bar's clamping.
#include "platform/window/TestDesktop.h"
#include "monitor/Controls/ListCtrlDx.h"
#include "monitor/Controls/ProgressBar.h"
#include "support/WidgetsTestSupport.h"

using namespace plat;
using qntest::WidgetsTest;

namespace {

// Each test starts with a list of 100 one-column rows in a window whose height is the header plus
// exactly seven 22-pixel rows. The bar is therefore shown with a page of 7 and a largest top line
// of 100 - 7 = 93.
class ScrollTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        // 100 rows of 22 pixels under the header; 7 in view.
        ASSERT_TRUE(list.Create(frame.GetSafeHwnd(), 1008, RECT{0, 0, 200, 24 + 7 * 22}));
        list.InsertColumn(0, u"姓名", 80);
        list.InsertItems(std::vector<CListCtrlDx::Row>(100, CListCtrlDx::Row{{u"n"}, 0}));
        Pump();
    }
    HWND bar() { return list.ScrollBar().GetSafeHwnd(); }
    // The client rectangle's bottom is taken as the bar's length in pixels, so the lower arrow
    // sits just above this value.
    int BarLength() {
        RECT r;
        GetClientRect(bar(), r);
        return r.bottom;
    }
    CListCtrlDx list;
};

TEST_F(ScrollTest, AHeldArrowRepeatsAfterADelayAndStopsWhenReleased) {
    ASSERT_TRUE(list.IsBarShown());
    EXPECT_EQ(list.ScrollBar().Page(), 7);
    // Eight pixels up from the bottom lands inside the lower arrow, and x = 8 is inside the bar's
    // width.
    int down = BarLength() - 8;
    // The press itself moves one line at once (0 to 1), before any repeat.
    Press(bar(), 8, down);
    EXPECT_EQ(list.TopLine(), 1);
    // The clock is driven by the test, so after 290 ms the repeat has not started yet.
    Advance(290);
    EXPECT_EQ(list.TopLine(), 1);  // the first delay
    Advance(110);                  // at 300, 350 and 400 ms
    EXPECT_EQ(list.TopLine(), 4);
    // After the release, another 500 ms brings no further steps.
    Release(bar(), 8, down);
    Advance(500);
    EXPECT_EQ(list.TopLine(), 4);
    // Eight pixels from the top is the upper arrow: one click moves one line back, from 4 to 3.
    Click(bar(), 8, 8);
    EXPECT_EQ(list.TopLine(), 3);
}

TEST_F(ScrollTest, TheTrackPagesAndTheThumbIsDragged) {
    RECT thumb = list.ScrollBar().ThumbRect();
    // A click in the track below the thumb moves by one page, 7 rows: 0 becomes 7.
    Click(bar(), 8, thumb.bottom + 10);
    EXPECT_EQ(list.TopLine(), 7);
    thumb = list.ScrollBar().ThumbRect();
    // Two pixels inside the thumb's top edge grabs the thumb, not the track.
    Press(bar(), 8, thumb.top + 2);
    EXPECT_EQ(list.ScrollBar().PressedPart(), CSkinScrollBar::kThumb);
    // Dragging 50 pixels past the end clamps at the last full page: 100 rows - 7 in view = 93.
    MoveTo(bar(), 8, BarLength() + 50);
    EXPECT_EQ(list.TopLine(), 93);  // followed while dragging
    Release(bar(), 8, BarLength() + 50);
    EXPECT_EQ(list.TopLine(), 93);
    EXPECT_EQ(list.ScrollBar().GetScrollPos(), 93);
    // Emptying the list hides the bar and returns the top line to 0.
    list.DeleteAllItems();
    EXPECT_FALSE(list.IsBarShown());
    EXPECT_EQ(list.TopLine(), 0);
}

TEST_F(ScrollTest, AFewRowsNeedNoBar) {
    list.DeleteAllItems();
    // Seven rows fill the view exactly, so no bar is needed; the eighth row overflows it.
    list.InsertItems(std::vector<CListCtrlDx::Row>(7, CListCtrlDx::Row{{u"n"}, 0}));
    EXPECT_FALSE(list.IsBarShown());
    list.InsertItem(-1, u"eighth");
    EXPECT_TRUE(list.IsBarShown());
}

TEST_F(WidgetsTest, TheProgressBarKeepsItsPositionInTheRangeAndFillsInProportion) {
    CProgressBar bar;
    ASSERT_TRUE(bar.Create(frame.GetSafeHwnd(), 1, RECT{20, 69, 270, 83}));
    // The cases imply a range of 0 to 100 over a 250-pixel width (x from 20 to 270). The filled
    // width is pos * 250 / 100, so 40 gives 100. The value 150 clamps to 100, giving 250, and -5
    // clamps to 0.
    struct {
        int set, pos, filled;
    } cases[] = {{0, 0, 0}, {40, 40, 100}, {150, 100, 250}, {-5, 0, 0}, {100, 100, 250}};
    for (const auto& c : cases) {
        bar.SetPos(c.set);
        EXPECT_EQ(bar.GetPos(), c.pos) << c.set;
        EXPECT_EQ(bar.FilledWidth(), c.filled) << c.set;
    }
    // SetPos(30) returns 100, the position set by the last case.
    EXPECT_EQ(bar.SetPos(30), 100);  // the previous position comes back
    // Narrowing the range to 0-20 pulls the current 30 down to 20.
    bar.SetRange(0, 20);
    EXPECT_EQ(bar.GetPos(), 20);
    // Nothing painted again when the position does not change.
    Pump();
    // Pump runs first so pending paints are already counted in the baseline.
    int invalidations = GetInvalidateCount(bar.GetSafeHwnd());
    bar.SetPos(20);
    EXPECT_EQ(GetInvalidateCount(bar.GetSafeHwnd()), invalidations);
}

}  // namespace
