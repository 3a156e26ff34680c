// The address button: where it goes for each subject label, its re-alignment,
// POSSET and btnback, its click, its end with its compose window, and
// pictures of it in the compose windows of Outlook 2013, Word and Foxmail.
#include <functional>

#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowDefs.h"
#include "support/MonitorTestSupport.h"
#include "support/fixtures/ComposeThread.h"

using namespace plat;
using qnfix::ComposeOptions;
using qnfix::ComposeWindow;
using qntest::MonitorTest;

namespace {

class AddressBtnDlgTest : public MonitorTest {
protected:
    ~AddressBtnDlgTest() override { CloseAllButtons(); }

    // The button's place relative to its parent.
    static POINT PlaceOf(const CAddressBtnDlg& b) {
        RECT r;
        GetWindowRect(b.GetSafeHwnd(), r);
        POINT p{r.left, r.top};
        ScreenToClient(b.ParentWindow(), p);
        return p;
    }
    CAddressBtnDlg* Attach(const ComposeWindow& c) {
        AttachButton(c.kind, c.anchor, c.parent, 123, 111);
        return ButtonOf(c.parent);
    }
};

TEST_F(AddressBtnDlgTest, SitsBesideTheSubjectFieldForEachKindOfLabel) {
    struct Case {
        const char* name;
        int kind;
        std::u16string label;
        int editLeft;
        POINT at;
    };
    // The fixture's label is at x 10..70, y 100; its edit box at y 98, 24 high.
    const Case cases[] = {
        {"主题(&U): 300 px in", 8, u"主题(&U):", 300, {272, 98}},
        {"Word's 主题:", 5, u"主题:", 300, {272, 98}},
        {"Subject by the fallback scan", 6, u"Subject", 300, {292, 98}},
        {"标题 by the fallback scan", 9, u"标题", 200, {192, 98}},
        {"edit box too close to the label", 7, u"主题(&U):", 80, {-18, 98}},
        {"no label: the scan's place", 8, u"-", 300, {123, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposeOptions o;
        o.subjectLabel = c.label;
        o.subjectEditLeft = c.editLeft;
        ComposeWindow w = c.kind == 5 ? desk.Word(o) : desk.ForKind(ClientKindOf(c.kind), o);
        CAddressBtnDlg* b = Attach(w);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(PlaceOf(*b), c.at);
        RECT r;
        GetWindowRect(b->GetSafeHwnd(), r);
        EXPECT_EQ(r.Width(), 23);
        EXPECT_EQ(r.Height(), 23);
        EXPECT_TRUE(IsWindowVisible(b->GetSafeHwnd()));
        EXPECT_EQ(GetWindowText(b->GetSafeHwnd()), u"KX联系人");
        DestroyWindow(w.top);
    }
    EXPECT_EQ(ButtonCount(), 0u);
    EXPECT_EQ(LogCount("aaaaaaaaaaaaaaaaaaaaaa"), std::size(cases));
}

TEST_F(AddressBtnDlgTest, FoxmailButtonsHaveFixedPlacesAndOtherKindsNone) {
    SysConfig(u"POSSET", u"xvalue", u"-5");
    ComposeWindow fox1 = desk.Foxmail1();
    ComposeWindow fox7 = desk.Foxmail7();
    RECT r;
    GetWindowRect(fox1.parent, r);
    ASSERT_NE(Attach(fox1), nullptr);
    EXPECT_EQ(PlaceOf(*ButtonOf(fox1.parent)), (POINT{1, r.Height() - 26}));
    ASSERT_NE(Attach(fox7), nullptr);
    EXPECT_EQ(PlaceOf(*ButtonOf(fox7.parent)), (POINT{10, 3}));
    // Attached twice: still one button.
    Attach(fox7);
    EXPECT_EQ(ButtonCount(), 2u);
    ComposeWindow flash = desk.FlashMail();
    AttachButton(ClientKind::FlashMail, flash.anchor, flash.top, 123, 111);
    EXPECT_EQ(ButtonOf(flash.top), nullptr);
    // Foxmail buttons are never re-aligned.
    Advance(1000);
    EXPECT_EQ(PlaceOf(*ButtonOf(fox7.parent)), (POINT{10, 3}));
}

TEST_F(AddressBtnDlgTest, PossetMovesWordAndOutlookButtonsAlsoOnRealignment) {
    SysConfig(u"POSSET", u"xvalue", u"-5");
    SysConfig(u"POSSET", u"yvalue", u"2");
    ComposeWindow w = desk.Outlook();
    CAddressBtnDlg* b = Attach(w);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PlaceOf(*b), (POINT{267, 100}));
    MoveWindow(w.subjectEdit, 350, 98, 400, 24, true);
    Advance(500);
    EXPECT_EQ(PlaceOf(*b), (POINT{317, 100}));
}

TEST_F(AddressBtnDlgTest, RealignsWithinHalfASecondAndLeavesAButtonInPlaceAlone) {
    ComposeWindow w = desk.Outlook();
    CAddressBtnDlg* b = Attach(w);
    ASSERT_NE(b, nullptr);
    Advance(500);  // the first re-alignment notes the place
    EXPECT_EQ(b->LastPosition(), (POINT{272, 98}));

    // In place: no move, no log line, only the small repaint of timer 3.
    const int invalidated = GetInvalidateCount(w.parent);
    const size_t lines = LogCount("ntype:");
    Advance(3000);
    EXPECT_EQ(GetInvalidateCount(w.parent) - invalidated, 3);
    EXPECT_EQ(LogCount("ntype:"), lines);

    // The compose window is made wider: the subject field moves right.
    MoveWindow(w.subjectEdit, 420, 110, 500, 30, true);
    Advance(500);
    EXPECT_EQ(PlaceOf(*b), (POINT{392, 113}));
    EXPECT_EQ(LogCount("ntype:"), lines + 1);
    EXPECT_EQ(LogCount("nbottom2:"), 1u + 1u + 1u);  // attach, first note, the move
}

TEST_F(AddressBtnDlgTest, ClosesWithItsComposeWindowAndANewOneGetsANewButton) {
    ComposeWindow w = desk.Outlook();
    CAddressBtnDlg* b = Attach(w);
    ASSERT_NE(b, nullptr);
    const HWND first = b->GetSafeHwnd();
    ShowWindow(w.top, SW_HIDE);
    Advance(500);
    EXPECT_EQ(ButtonOf(w.parent), nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(LogCount("CAddressBtnDlg::CloseDlg()"), 1u);

    ShowWindow(w.top, SW_SHOW);
    ASSERT_NE(Attach(w), nullptr);
    EXPECT_NE(ButtonOf(w.parent)->GetSafeHwnd(), first);

    // Destroyed with its compose window.
    DestroyWindow(w.top);
    EXPECT_EQ(ButtonCount(), 0u);
}

TEST_F(AddressBtnDlgTest, AClickPostsOpenBookToTheMonitorWindow) {
    ComposeWindow w = desk.Outlook();
    CAddressBtnDlg* b = Attach(w);
    ASSERT_NE(b, nullptr);
    const HWND h = b->GetSafeHwnd();
    // Without a monitor window the click is lost.
    PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 11));
    PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(11, 11));
    Pump();

    qntest::ScriptedWindow monitor;
    monitor.MakeTop(u"#32770", u"AB_NULLDLG", WS_POPUP);
    PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 11));
    PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(11, 11));
    Pump();
    ASSERT_EQ(plat::CountMessages(monitor, WM_AB_OPENBOOK), 1u);
    const MessageRecord m = monitor.Last(WM_AB_OPENBOOK);
    EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), w.anchor);
    EXPECT_EQ(m.lParam, 8);
    EXPECT_TRUE(m.posted);

    // The keyboard cannot close it.
    for (UINT vk : {VK_ESCAPE, VK_RETURN}) PostMessage(h, WM_KEYDOWN, vk, 0);
    Pump();
    EXPECT_TRUE(IsWindow(h));
}

TEST_F(AddressBtnDlgTest, BackgroundColourByKindAndFromBtnback) {
    struct Case {
        int kind;
        COLORREF colour;
    };
    const Case defaults[] = {{0, RGB(227, 232, 237)}, {1, RGB(182, 203, 231)}, {2, RGB(227, 232, 237)},
                             {5, RGB(240, 240, 240)}, {6, RGB(227, 239, 255)}, {7, RGB(237, 237, 238)},
                             {8, RGB(255, 255, 255)}, {9, RGB(255, 255, 255)}};
    for (const Case& c : defaults) EXPECT_EQ(ButtonBackColour(ClientKindOf(c.kind)), c.colour) << c.kind;

    // Painted behind the image, it shows at the image's rounded corners.
    ComposeWindow w = desk.Outlook();
    CAddressBtnDlg* b = Attach(w);
    ASSERT_NE(b, nullptr);
    // The corners around the face's rounded image show it.
    auto corners = [&] {
        InvalidateRect(b->GetSafeHwnd(), nullptr, true);
        UpdateWindow(b->GetSafeHwnd());
        Bitmap shot = CaptureWindow(b->GetSafeHwnd());
        std::vector<COLORREF> px;
        for (POINT p : {POINT{1, 0}, POINT{21, 0}, POINT{1, 22}, POINT{21, 22}})
            px.push_back(shot.GetPixel(p.x, p.y));
        return px;
    };
    const std::vector<COLORREF> white = corners();
    for (const char16_t* key : {u"R", u"G", u"B"}) ServerIni(u"btnback", key, u"0");
    for (const Case& c : defaults) EXPECT_EQ(ButtonBackColour(ClientKindOf(c.kind)), RGB(0, 0, 0)) << c.kind;
    const std::vector<COLORREF> black = corners();
    for (size_t i = 0; i < black.size(); ++i) {
        EXPECT_LT(GetRValue(black[i]) + GetGValue(black[i]) + GetBValue(black[i]),
                  GetRValue(white[i]) + GetGValue(white[i]) + GetBValue(white[i]))
            << "corner " << i;
    }
}

// Pictures for a person to look at: the button in three programs' compose windows.
TEST_F(AddressBtnDlgTest, Screenshots) {
    struct Shot {
        const char16_t* file;
        std::function<ComposeWindow()> make;
    };
    const Shot shots[] = {
        {u"address_button_outlook2013.png", [&] { return desk.Outlook(); }},
        {u"address_button_word.png", [&] { return desk.Word(); }},
        {u"address_button_foxmail.png", [&] { return desk.Foxmail7(); }},
    };
    for (const Shot& s : shots) {
        ComposeWindow w = s.make();
        ASSERT_NE(Attach(w), nullptr);
        // Foxmail's real toolbar draws its buttons, not its window name, as
        // the simulated one would.
        if (w.kind == ClientKind::Foxmail7) SetWindowText(w.parent, u"");
        Advance(600);
        const std::u16string path = ScreenshotPath(s.file);
        ASSERT_TRUE(SaveScreenshot(w.top, path));
        EXPECT_FALSE(Bitmap::LoadFile(path).IsNull());
        DestroyWindow(w.top);
    }
}

}  // namespace

TEST_F(AddressBtnDlgTest, AStalledComposeWindowStopsNeitherTheButtonNorTheMouseOverIt) {
    qntest::ComposeThread compose(desk, ClientKind::Outlook2013);
    const ComposeWindow& w = compose.Window();
    compose.Stall();
    CAddressBtnDlg* b = nullptr;
    EXPECT_TRUE(compose.Returns([&] { b = Attach(w); }));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetParent(b->GetSafeHwnd()), w.parent);
    // A wheel turned over the button stays with the frame: the default handling
    // would pass it up to the stalled window and wait.
    EXPECT_TRUE(compose.Returns([&] { SendMessage(b->GetSafeHwnd(), WM_MOUSEWHEEL, 0, 0); }));
    // So would the pointer's shape, the click's activation, the context menu,
    // an application command and the sideways wheel: the button answers them
    // itself, its arrow shown and the compose window left as it is.
    struct Answer {
        UINT message;
        LPARAM lParam;
        LRESULT expected;
    };
    const LPARAM click = HTCLIENT | (LPARAM(WM_LBUTTONDOWN) << 16);
    const Answer answers[] = {{WM_SETCURSOR, click, 1},
                              {WM_MOUSEACTIVATE, click, MA_NOACTIVATE},
                              {WM_CONTEXTMENU, 0, 0},
                              {0x0319, 0, 0},   // WM_APPCOMMAND
                              {0x020E, 0, 0}};  // WM_MOUSEHWHEEL
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.message);
        LRESULT got = -1;
        EXPECT_TRUE(compose.Returns([&] {
            got = SendMessage(b->GetSafeHwnd(), a.message, WPARAM(b->GetSafeHwnd()), a.lParam);
        }));
        EXPECT_EQ(got, a.expected);
    }
    // Its timers keep it shown, aligned and repainted the while.
    EXPECT_TRUE(compose.Returns([&] { Advance(1100); }));
    EXPECT_EQ(ButtonOf(w.parent), b);
    EXPECT_TRUE(compose.Returns([&] { CloseAllButtons(); }));
    EXPECT_EQ(ButtonCount(), 0u);
}
