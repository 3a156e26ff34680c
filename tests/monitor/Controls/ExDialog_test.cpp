// The skinned frame on the simulated desktop: mouse and key dispatch, focus and
// tab order, window hit test, timers, private messages, regions and painting.
#include "support/ControlsTestSupport.h"
#include "support/DesktopTestSupport.h"
#include "monitor/Controls/MsgBoxDlg.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/Paint.h"

using namespace plat;
using qntest::ControlsTest;
using qntest::RecordingFrame;

namespace {

// A frame 300 x 200 at (100, 100), made visible and painted.
void Open(RecordingFrame& f) {
    // The frame is positioned in screen coordinates, so later screen points from 100 to 400 across
    // and 100 to 300 down fall inside it.
    ASSERT_TRUE(f.Create(nullptr));
    SetWindowPos(f.GetSafeHwnd(), nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    ShowWindow(f.GetSafeHwnd(), SW_SHOW);
    SetForegroundWindow(f.GetSafeHwnd());
    // Advancing by zero runs the pending messages, including the first paint, without letting any
    // timer fire.
    ControlsTest::Advance(0);
}

// Check boxes get an eight-frame strip and a 100 x 15 box. Every other kind gets a four-frame
// strip and 65 x 23.
CExControl& Button(RecordingFrame& f, int id, ExControlKind kind, int x, int y) {
    CExControl& c = f.AddControl(id, kind);
    f.SetImageStrip(c, LoadPackImage(kind == kExCheckBox ? u"btn_check.png" : u"btn_normal.png"), 0,
                    0, kind == kExCheckBox ? 8 : 4);
    f.SetBounds(c, x, y, kind == kExCheckBox ? 100 : 65, kind == kExCheckBox ? 15 : 23);
    return c;
}

}  // namespace

TEST_F(ControlsTest, AFrameWithoutControlsIgnoresTheMouseAndIsDraggedFromAnyPoint) {
    RecordingFrame f;
    Open(f);
    HWND h = f.GetSafeHwnd();
    MSG down;
    down.hwnd = h;
    down.message = WM_LBUTTONDOWN;
    down.lParam = MAKELPARAM(150, 100);
    // With no control under the point, the control dispatcher reports the message as unhandled by
    // returning 0.
    EXPECT_EQ(f.DispatchControlMessage(down), 0);
    // All three screen points lie inside the 300 x 200 frame, and each one reports the caption, so
    // the window can be dragged from anywhere.
    for (POINT p : {POINT{250, 200}, POINT{120, 120}, POINT{380, 280}})
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCAPTION);

    SetCursorPos(250, 200);
    // The move runs from cursor (250, 200) to (280, 220), a shift of 30 right and 20 down. That
    // moves the rectangle from (100, 100, 400, 300) to (130, 120, 430, 320).
    SendMessage(h, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(250, 200));
    SetCursorPos(280, 220);
    PostMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(180, 120));
    PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(180, 120));
    Pump();
    RECT r;
    GetWindowRect(h, r);
    EXPECT_EQ(r, (RECT{130, 120, 430, 320}));
    // Dragging the window must not count as a click on any control.
    EXPECT_TRUE(f.notified.empty());
}

TEST_F(ControlsTest, APushButtonNotifiesOnceAndOnlyWhenReleasedOnItself) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) { Button(g, 7, kExPushButton, 20, 20); };
    Open(f);
    HWND h = f.GetSafeHwnd();
    // The point (30, 30) lies inside the button at 20..85 by 20..43, so the frame captures the
    // mouse and marks the button pressed.
    Press(h, 30, 30);
    EXPECT_TRUE(f.IsCapturing());
    EXPECT_EQ(GetCapture(), h);
    EXPECT_TRUE(f.GetControl(7)->m_pressed);
    // Releasing away from the button drops the capture without notifying, which lets the user
    // cancel a press.
    Release(h, 200, 150);
    EXPECT_TRUE(f.notified.empty());
    EXPECT_EQ(GetCapture(), nullptr);

    Press(h, 30, 30);
    // Releasing inside the button notifies exactly once. The button then shows hover, because the
    // mouse is still over it.
    Release(h, 40, 35);
    EXPECT_EQ(f.notified, std::vector<int>{7});
    EXPECT_TRUE(f.GetControl(7)->m_hover);
    EXPECT_FALSE(f.GetControl(7)->m_pressed);
}

TEST_F(ControlsTest, ACheckBoxClickedTwiceIsUncheckedAgainAndEachClickNotifies) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) { Button(g, 3, kExCheckBox, 20, 60); };
    Open(f);
    // The point (25, 66) lies inside the 100 x 15 check box at (20, 60). Each click flips the
    // checked value between 1 and 0.
    Click(f.GetSafeHwnd(), 25, 66);
    EXPECT_EQ(f.GetControl(3)->m_checked, 1);
    Click(f.GetSafeHwnd(), 25, 66);
    EXPECT_EQ(f.GetControl(3)->m_checked, 0);
    EXPECT_EQ(f.notified, (std::vector<int>{3, 3}));
}

TEST_F(ControlsTest, APressButtonNotifiesOnTheButtonDownAndStaysDown) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        Button(g, 5, kExPressButton, 20, 20);
        Button(g, 6, kExPressButton, 100, 20);
    };
    Open(f);
    HWND h = f.GetSafeHwnd();
    // A press button notifies on the button-down itself, and the release that follows adds
    // nothing.
    Press(h, 30, 30);
    EXPECT_EQ(f.notified, std::vector<int>{5});
    EXPECT_TRUE(f.GetControl(5)->m_down);
    Release(h, 30, 30);
    EXPECT_EQ(f.notified, std::vector<int>{5});
    // Pressing another press button releases the first.
    Click(h, 110, 30);
    // The point (110, 30) hits the second button (100..165). Pressing it notifies for it and lifts
    // the first one.
    EXPECT_EQ(f.notified, (std::vector<int>{5, 6}));
    EXPECT_FALSE(f.GetControl(5)->m_down);
    EXPECT_TRUE(f.GetControl(6)->m_down);
    // Timer 50 keeps it down: it opens no popup.
    Advance(400);
    EXPECT_TRUE(f.GetControl(6)->m_down);
}

TEST_F(ControlsTest, EscapeDoesNothingAndEnterActsOnlyOnAFocusedButton) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        g.AddTabStop(Button(g, 1, kExPushButton, 20, 20));
        g.AddTabStop(Button(g, 2, kExCheckBox, 20, 60));
    };
    Open(f);
    HWND h = f.GetSafeHwnd();
    // While the frame window itself holds the focus, Escape neither hides it nor notifies, and
    // Enter has no focused button to act on.
    SetFocus(h);
    Key(VK_ESCAPE);
    Key(VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(f.notified.empty());

    Key(VK_TAB);
    EXPECT_TRUE(f.GetControl(1)->m_focused);
    // When a windowless control takes keyboard focus, the real focus goes to the frame's
    // focus-button window, which then forwards the keys.
    EXPECT_EQ(GetFocus(), f.FocusButton());
    Key(VK_RETURN);
    EXPECT_EQ(f.notified, std::vector<int>{1});
    Key(VK_TAB);
    ASSERT_TRUE(f.GetControl(2)->m_focused);
    EXPECT_FALSE(f.GetControl(1)->m_focused);
    // Enter is ignored on a check box. Only Space toggles it, checking it and notifying with its
    // id.
    Key(VK_RETURN);
    EXPECT_EQ(f.notified, std::vector<int>{1});
    Key(VK_SPACE);
    EXPECT_EQ(f.GetControl(2)->m_checked, 1);
    EXPECT_EQ(f.notified, (std::vector<int>{1, 2}));
}

TEST_F(ControlsTest, TheFrameOfAButtonFollowsItsStateAndAOneFrameStripKeepsItsFrame) {
    struct Case {
        bool hover, pressed, down, highlight, enabled;
        int fourFrames;
    } cases[] = {
        {false, false, false, false, true, 0}, {true, false, false, false, true, 1},
        {true, true, false, false, true, 2},   {false, false, true, false, true, 2},
        {false, false, false, true, true, 1},  {true, true, true, false, false, 3},
    };
    for (const Case& c : cases) {
        CExControl four, one;
        one.m_frameCount = 1;
        for (CExControl* x : {&four, &one}) {
            x->m_hover = c.hover;
            x->m_pressed = c.pressed;
            x->m_down = c.down;
            x->m_highlight = c.highlight;
            x->m_enabled = c.enabled;
        }
        // In these cases a four-frame strip uses frame 1 for hover or highlight, frame 2 for
        // pressed or down, and frame 3 whenever the control is disabled, even when hovered and
        // down.
        EXPECT_EQ(four.ChosenFrame(), c.fourFrames);
        // With a single frame, every state draws frame 0.
        EXPECT_EQ(one.ChosenFrame(), 0);
    }
    // A strip of three frames has no disabled frame: the state before it stays.
    CExControl three;
    three.m_frameCount = 3;
    three.m_hover = true;
    three.m_enabled = false;
    EXPECT_EQ(three.ChosenFrame(), 0);
}

TEST_F(ControlsTest, TheWindowHitTestOffersResizeAreasUnlessResizingIsOff) {
    for (bool noResizing : {false, true}) {
        RecordingFrame f;
        f.init = [noResizing](RecordingFrame& g) {
            g.SetNoResizing(noResizing);
            Button(g, 1, kExPushButton, 100, 80);
        };
        Open(f);
        HWND h = f.GetSafeHwnd();
        struct Case {
            int x, y, code;
        } cases[] = {{101, 150, HTLEFT},        {398, 150, HTRIGHT},       {250, 101, HTTOP},
                     {250, 298, HTBOTTOM},      {105, 105, HTTOPLEFT},     {395, 105, HTTOPRIGHT},
                     {105, 295, HTBOTTOMLEFT},  {395, 295, HTBOTTOMRIGHT}, {150, 150, HTCAPTION}};
        // The frame covers 100..400 by 100..300. Points 1 or 2 pixels from an edge give that side,
        // and points within 5 pixels of two edges give the corner. When resizing is off, every one
        // of these points reports the caption instead.
        for (const Case& c : cases)
            EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)),
                      noResizing ? HTCAPTION : c.code)
                << c.x << "," << c.y;
        // Over a control: the client.
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(210, 190)), HTCLIENT);
    }
}

TEST_F(ControlsTest, ANonClientPressOnAResizeAreaSendsTheSizeCommand) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) { Button(g, 1, kExPushButton, 100, 80); };
    Open(f);
    HWND h = f.GetSafeHwnd();
    plat::RecordMessages(f, true);
    // Each hit-test code from HTLEFT to HTBOTTOMRIGHT is tried in turn. Every press is followed by
    // a button-up, so that size action ends before the next code is tried.
    for (int ht = HTLEFT; ht <= HTBOTTOMRIGHT; ++ht) {
        SetCursorPos(250, 200);
        PostMessage(h, WM_NCLBUTTONDOWN, WPARAM(ht), MAKELPARAM(250, 200));
        Pump();
        PostMessage(h, WM_LBUTTONUP, 0, 0);
        Pump();
    }
    std::vector<WPARAM> commands;
    for (const auto& m : plat::Messages(f))
        if (m.message == WM_SYSCOMMAND) commands.push_back(m.wParam);
    // Each command is SC_SIZE (0xF000) plus a side code from 1 to 8, in the same order as the
    // hit-test codes HTLEFT through HTBOTTOMRIGHT.
    EXPECT_EQ(commands, (std::vector<WPARAM>{0xF001, 0xF002, 0xF003, 0xF004, 0xF005, 0xF006,
                                             0xF007, 0xF008}));
}

// The tab order is button 1, disabled button 2, the child edit, then check box 3.
TEST_F(ControlsTest, TabMovesThroughEnabledControlsAndChildrenAndStopsAtTheEnd) {
    qntest::ScriptedWindow child;
    RecordingFrame f;
    f.init = [&](RecordingFrame& g) {
        g.AddTabStop(Button(g, 1, kExPushButton, 10, 10));
        CExControl& off = Button(g, 2, kExPushButton, 10, 40);
        off.m_enabled = false;
        g.AddTabStop(off);
        child.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 80, 100, 20, g.GetSafeHwnd(), 1009);
        g.AddTabStop(child.Handle());
        g.AddTabStop(Button(g, 3, kExCheckBox, 10, 120));
    };
    Open(f);
    SetFocus(f.GetSafeHwnd());
    Key(VK_TAB);
    EXPECT_TRUE(f.GetControl(1)->m_focused);
    Key(VK_TAB);
    // The disabled button is skipped, so the second Tab reaches the real child, and no windowless
    // control stays focused.
    EXPECT_EQ(GetFocus(), child.Handle());
    EXPECT_EQ(f.FocusedControl(), nullptr);
    ASSERT_EQ(plat::CountMessages(child, WM_EX_TAKEFOCUS), 1u);
    // The child is told to take the focus with wParam 0 when it is reached by Tab. The Shift+Tab
    // case below sends 1.
    EXPECT_EQ(child.Last(WM_EX_TAKEFOCUS).wParam, 0u);
    // The child reports its Tab to the frame.
    SendMessage(f.GetSafeHwnd(), WM_EX_CHILDNOTIFY, kChildTab, reinterpret_cast<LPARAM>(child.Handle()));
    EXPECT_TRUE(f.GetControl(3)->m_focused);
    Key(VK_TAB);
    // Tab on the last stop leaves the focus where it is, because the order does not wrap around.
    EXPECT_TRUE(f.GetControl(3)->m_focused);
    Key(VK_TAB, true);
    EXPECT_EQ(GetFocus(), child.Handle());
    EXPECT_EQ(child.Last(WM_EX_TAKEFOCUS).wParam, 1u);
    SendMessage(f.GetSafeHwnd(), WM_EX_CHILDNOTIFY, kChildShiftTab,
                reinterpret_cast<LPARAM>(child.Handle()));
    // Shift+Tab reported by the child skips the disabled button and lands on button 1.
    EXPECT_TRUE(f.GetControl(1)->m_focused);
}

TEST_F(ControlsTest, AnAltMnemonicActivatesItsControlOnlyWhenEnabledAndVisible) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        g.AddMnemonic('S', Button(g, 4, kExPushButton, 10, 10));
        CExControl& hidden = Button(g, 5, kExPushButton, 10, 40);
        hidden.m_visible = false;
        g.AddMnemonic('H', hidden);
    };
    Open(f);
    SetFocus(f.GetSafeHwnd());
    // Only 'S' notifies. 'H' belongs to a hidden button, and 'X' has no mnemonic.
    AltKey('S');
    AltKey('H');
    AltKey('X');
    EXPECT_EQ(f.notified, std::vector<int>{4});
}

TEST_F(ControlsTest, TheTooltipFollowsTheHoveredControlAndShowsAfterTheMouseRests) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        Button(g, 1, kExPushButton, 10, 10).SetTooltip(u"关闭");
        Button(g, 2, kExPushButton, 10, 60);
    };
    Open(f);
    HWND h = f.GetSafeHwnd();
    MoveTo(h, 20, 20);
    // Hovering sets the tip text at once, but the tip is shown only after the mouse has rested for
    // 600 ms.
    EXPECT_EQ(f.CurrentTooltipText(), u"关闭");
    ASSERT_NE(f.ToolTip(), nullptr);
    EXPECT_FALSE(f.ToolTip()->IsShown());
    Advance(600);
    EXPECT_TRUE(f.ToolTip()->IsShown());
    EXPECT_EQ(f.ToolTip()->Text(), u"关闭");
    // Over nothing the text stays; over a control without one it goes.
    MoveTo(h, 200, 150);
    // Over empty background the tip is hidden but keeps its text. Over a control without a
    // tooltip, the text is cleared.
    EXPECT_EQ(f.CurrentTooltipText(), u"关闭");
    EXPECT_FALSE(f.ToolTip()->IsShown());
    MoveTo(h, 20, 70);
    EXPECT_EQ(f.CurrentTooltipText(), u"");
}

TEST_F(ControlsTest, TheStateTimerClearsHoverOnceTheMouseIsOutsideTheWindow) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) { Button(g, 1, kExPushButton, 10, 10); };
    Open(f);
    MoveTo(f.GetSafeHwnd(), 20, 20);
    EXPECT_TRUE(f.GetControl(1)->m_hover);
    // While the cursor stays inside, the state timer leaves the hover flag alone, however long it
    // runs.
    Advance(300);
    EXPECT_TRUE(f.GetControl(1)->m_hover);
    // Moving the cursor away sends no mouse message. Only the timer notices that the cursor has
    // left, and it clears the hover within 160 ms.
    SetCursorPos(900, 900);
    Advance(160);
    EXPECT_FALSE(f.GetControl(1)->m_hover);
}

TEST_F(ControlsTest, TheStateTimerRestingWithNothingToClearStillClearsANewHover) {
    // Rested while shown, while hidden and shown again by either call; the
    // hover comes from the mouse, or is set while the frame is hidden.
    enum Way { kShown, kShowWindow, kSetWindowPos, kSetWhileHidden };
    for (Way way : {kShown, kShowWindow, kSetWindowPos, kSetWhileHidden}) {
        SCOPED_TRACE(int(way));
        RecordingFrame f;
        f.init = [](RecordingFrame& g) { Button(g, 1, kExPushButton, 10, 10); };
        Open(f);
        const HWND h = f.GetSafeHwnd();
        SetCursorPos(900, 900);
        if (way != kShown) ShowWindow(h, SW_HIDE);
        Advance(400);
        // Here the hover is set by code while the frame is hidden. The timer must still clear it,
        // because the cursor is outside the window.
        if (way == kSetWhileHidden) {
            f.GetControl(1)->SetHover(true);
            Advance(160);
            EXPECT_FALSE(f.GetControl(1)->m_hover);
            continue;
        }
        if (way == kShowWindow) ShowWindow(h, SW_SHOW);
        if (way == kSetWindowPos)
            SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        Advance(400);
        MoveTo(h, 20, 20);
        EXPECT_TRUE(f.GetControl(1)->m_hover);
        SetCursorPos(900, 900);
        Advance(160);
        EXPECT_FALSE(f.GetControl(1)->m_hover);
    }
}

TEST_F(ControlsTest, MenuBarModeArmsThePopupOfAPressButtonUntilNoMenuIsOpen) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        g.SetMenuBarMode(true);
        g.AddPopupId(10);
        Button(g, 10, kExPressButton, 10, 10);
        Button(g, 11, kExPressButton, 80, 10);
    };
    Open(f);
    // In menu-bar mode, pressing a button whose id is registered as a popup arms the menu and
    // records that id.
    Press(f.GetSafeHwnd(), 20, 20);
    EXPECT_TRUE(f.IsMenuArmed());
    EXPECT_EQ(f.ArmedId(), 10);
    // About 520 ms later no menu is open, so the arm is dropped, the armed id resets to -1 and the
    // button comes back up.
    Advance(520);
    EXPECT_FALSE(f.IsMenuArmed());
    EXPECT_EQ(f.ArmedId(), -1);
    EXPECT_FALSE(f.GetControl(10)->m_down);
    // A press button that opens no popup arms nothing.
    Press(f.GetSafeHwnd(), 90, 20);
    EXPECT_FALSE(f.IsMenuArmed());
}

TEST_F(ControlsTest, TheHideMessageHidesOnlyOverlappedWindowsAndShowsThemAgain) {
    // Template 901 gives an overlapped style. The default frame made beside it is a popup, which
    // the hide message must leave alone.
    RegisterDialogTemplate({901, 300, 200, WS_OVERLAPPED | WS_CLIPSIBLINGS, 0, u"overlapped"});
    RecordingFrame overlapped(901), popup;
    ASSERT_TRUE(overlapped.Create(nullptr));
    ASSERT_TRUE(popup.Create(nullptr));
    for (HWND h : {overlapped.GetSafeHwnd(), popup.GetSafeHwnd()}) {
        ShowWindow(h, SW_SHOW);
        SendMessage(h, WM_EX_HIDESHOW, 0, 0);
    }
    EXPECT_FALSE(IsWindowVisible(overlapped.GetSafeHwnd()));
    EXPECT_TRUE(overlapped.HiddenByMessage());
    EXPECT_TRUE(IsWindowVisible(popup.GetSafeHwnd()));
    // An lParam of 0 hides the window and 1 shows it again. A window is shown only if this same
    // message hid it.
    SendMessage(overlapped.GetSafeHwnd(), WM_EX_HIDESHOW, 0, 1);
    EXPECT_TRUE(IsWindowVisible(overlapped.GetSafeHwnd()));
    // Shown only when it was hidden that way.
    ShowWindow(popup.GetSafeHwnd(), SW_HIDE);
    SendMessage(popup.GetSafeHwnd(), WM_EX_HIDESHOW, 0, 1);
    EXPECT_FALSE(IsWindowVisible(popup.GetSafeHwnd()));
}

TEST_F(ControlsTest, ChildReportsReachTheVirtualOperations) {
    RecordingFrame f;
    Open(f);
    HWND h = f.GetSafeHwnd();
    auto child = reinterpret_cast<LPARAM>(f.FocusButton());
    SendMessage(h, WM_EX_CHILDNOTIFY, kChildTextChanged, child);
    SendMessage(h, WM_EX_CHILDNOTIFY, kChildSelectionChanged, child);
    SendMessage(h, WM_EX_CHILDNOTIFY, kChildValueChanged, child);
    SendMessage(h, WM_EX_ENTERESCAPE, 0, 0);
    SendMessage(h, WM_EX_ENTERESCAPE, 1, 0);
    HWND fb = f.FocusButton();
    // Each child report reaches its own handler, which records a code together with the reporting
    // window.
    EXPECT_EQ(f.childEvents, (std::vector<std::pair<int, HWND>>{{0, fb}, {1, fb}, {4, fb}}));
    EXPECT_EQ(f.enterEscape, (std::vector<bool>{false, true}));
    // The control id travels in the low word of lParam, here 42.
    SendMessage(h, WM_EX_CONTROLNOTIFY, 0, MAKELPARAM(42, 0));
    EXPECT_EQ(f.notified, std::vector<int>{42});
    EXPECT_TRUE(CExDialog::ClickElsewhere());
}

TEST_F(ControlsTest, RoundRegionsCutTheCornersOfTheWholeWindowOrOnlyTheTop) {
    RecordingFrame f;
    Open(f);
    HWND h = f.GetSafeHwnd();
    // A radius of 10 with true cuts all four corners of the 300 x 200 window. With false, only the
    // top two corners are cut, so (0, 199) and (299, 199) stay inside.
    f.SetRoundRegion(10, true);
    Region r;
    ASSERT_TRUE(GetWindowRgn(h, r));
    EXPECT_FALSE(r.Contains(0, 0));
    EXPECT_FALSE(r.Contains(0, 199));
    EXPECT_TRUE(r.Contains(150, 100));
    EXPECT_TRUE(r.Contains(300, 100));  // right edge included
    f.SetRoundRegion(10, false);
    ASSERT_TRUE(GetWindowRgn(h, r));
    EXPECT_FALSE(r.Contains(0, 0));
    EXPECT_FALSE(r.Contains(299, 0));
    EXPECT_TRUE(r.Contains(0, 199));
    EXPECT_TRUE(r.Contains(299, 199));
    EXPECT_TRUE(r.Contains(150, 100));
}

TEST_F(ControlsTest, AMissingBackgroundImageIsToldInAMessageBox) {
    RecordingFrame f;
    Open(f);
    std::u16string missing = m_folder.Join(u"nothing.png");
    f.SetBackgroundImage(missing);
    EXPECT_TRUE(f.BackgroundBitmap().IsNull());
    // A missing background file leaves the bitmap empty and opens a visible message box with this
    // title.
    HWND box = FindWindow(nullptr, u"截入图片错误");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsWindowVisible(box));
    auto* dlg = dynamic_cast<CMsgBoxDlg*>(Window::FromHandle(box));
    ASSERT_NE(dlg, nullptr);
    std::u16string all;
    for (const auto& l : dlg->Lines()) all += l;
    EXPECT_EQ(all, u"文件 " + missing + u" 不存在！");
    // Its answer makes the frame close it.
    Key(VK_RETURN, false, box);
    EXPECT_FALSE(IsWindow(box));

    std::u16string present = m_folder.Join(u"skin\\mim_msgbox.png");
    f.SetBackgroundImage(present);
    EXPECT_EQ(f.BackgroundBitmap().Width(), 180);
}

TEST_F(ControlsTest, PaintingDrawsBackgroundAndControlsInOneTransfer) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        g.SetBackgroundColour(RGB(200, 30, 30));
        Button(g, 1, kExPushButton, 20, 20);
    };
    Open(f);
    HWND h = f.GetSafeHwnd();
    // Opening the frame produces exactly one paint, which draws the background and every control
    // into the window together.
    EXPECT_EQ(GetPaintCount(h), 1);
    Bitmap s = GetWindowSurface(h);
    EXPECT_EQ(s.GetPixel(5, 5), RGB(200, 30, 30));
    // The point (50, 30) lies inside the 20..85 by 20..43 button, so it shows the button face, not
    // the red background.
    EXPECT_NE(s.GetPixel(50, 30), RGB(200, 30, 30));  // the button face
    // Setters repaint only on a change.
    int before = GetInvalidateCount(h);
    f.GetControl(1)->SetHover(true);
    f.GetControl(1)->SetHover(true);
    // The second call with an unchanged value must not invalidate again, so the count rises by
    // one.
    EXPECT_EQ(GetInvalidateCount(h), before + 1);
    Pump();
    EXPECT_EQ(GetPaintCount(h), 2);
}

TEST_F(ControlsTest, TheReloadMessageRunsReloadImagesBeforeTheNextPaint) {
    struct Frame : RecordingFrame {
        int reloads = 0;
        void ReloadImages() override { ++reloads; }
    } f;
    Open(f);
    // The reload is only requested here. ReloadImages runs during the next paint, and only once
    // for each request.
    SendMessage(f.GetSafeHwnd(), WM_EX_RELOADIMAGES, 0, 0);
    EXPECT_EQ(f.reloads, 0);
    Pump();
    EXPECT_EQ(f.reloads, 1);
    InvalidateRect(f.GetSafeHwnd(), nullptr, false);
    Pump();
    EXPECT_EQ(f.reloads, 1);
}

TEST_F(ControlsTest, AChildBorderIsTheWidenedRectangleWithAOnePixelFrame) {
    RecordingFrame f;
    Open(f);
    qntest::ScriptedWindow child;
    child.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 50, 40, 100, 20, f.GetSafeHwnd());
    Bitmap b(300, 200);
    Canvas c(b);
    // For the child at 50..150 by 40..60, the rectangle grows by 2 on the left, 3 on the top, 4 on
    // the right and 5 on the bottom, giving corners (48, 37) and (153, 64).
    f.DrawChildBorder(c, child.Handle(), RGB(0, 0, 255), 2, 3, 4, 5, RGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(48, 37), RGB(0, 0, 255));    // top-left corner of the widened frame
    EXPECT_EQ(b.GetPixel(153, 64), RGB(0, 0, 255));   // bottom-right corner
    // The frame is one pixel wide, so the pixel diagonally inside the corner already has the fill
    // colour.
    EXPECT_EQ(b.GetPixel(49, 38), RGB(0, 255, 0));    // one pixel in
    // Pixels just beyond the widened rectangle stay fully transparent.
    EXPECT_EQ(b.GetAlpha(47, 37), 0);                 // outside
    EXPECT_EQ(b.GetAlpha(154, 65), 0);
}

TEST_F(ControlsTest, ALinkFollowsItsCaptionWidthAndTakesTheLinkColour) {
    RecordingFrame f;
    f.init = [](RecordingFrame& g) {
        CExControl& link = g.AddControl(11, kExLinkText);
        g.SetBounds(link, 20, 20, 10, 15);
        link.SetColours(kExLinkMarkerColour, kExLinkMarkerColour);
        link.SetCaption(u"服务器设置");
    };
    Open(f);
    CExControl* link = f.GetControl(11);
    // The bounds asked for a width of 10, but the link resizes itself to its measured caption
    // width plus 3.
    EXPECT_EQ(link->m_width, MeasureText(u"服务器设置", link->m_font).cx + 3);
    Bitmap s = GetWindowSurface(f.GetSafeHwnd());
    int linkPixels = 0;
    for (int y = 20; y < 35; ++y)
        for (int x = 20; x < 20 + link->m_width; ++x) {
            COLORREF p = s.GetPixel(x, y);
            // Pixels that are strongly blue and weakly red count as drawn in the link colour.
            if (GetBValue(p) > 150 && GetRValue(p) < 120) ++linkPixels;
        }
    EXPECT_GT(linkPixels, 10);
}
