// The window tree: search, sibling order, visibility, geometry, destruction.
#include <memory>
#include <vector>

#include "platform/window/TestDesktop.h"
#include "support/DesktopTestSupport.h"

using namespace plat;
using qntest::DesktopTest;
using qntest::ScriptedWindow;

namespace {

// Tree keeps a top-level window and the children added under it alive together, so every handle a
// test holds stays valid until the Tree goes. Set parent, usually from top.MakeTop, before calling
// Add, because Add passes it to MakeChild as the new child's parent.
struct Tree {
    ScriptedWindow top;
    HWND parent = nullptr;
    // Each child is held through a unique_ptr, so when the vector grows only the pointers move and
    // the window objects stay where they are.
    std::vector<std::unique_ptr<ScriptedWindow>> kids;
    // By default Add makes a visible child with id 0 and returns its handle. Children are made in
    // call order, which the sibling-order test relies on.
    HWND Add(std::u16string_view cls, std::u16string_view title,
             uint32_t style = WS_VISIBLE | WS_CHILD, int id = 0) {
        kids.push_back(std::make_unique<ScriptedWindow>());
        return kids.back()->MakeChild(parent, cls, title, id, style);
    }
};

}  // namespace

TEST_F(DesktopTest, FindWindowExComparesWholeTextsWithoutCaseAndContinuesAfterAChild) {
    Tree t;
    t.parent = t.top.MakeTop(u"#32770");
    HWND a = t.Add(u"Button", u"To");
    HWND b = t.Add(u"BUTTON", u"收件人...");
    HWND c = t.Add(u"button", u"");
    HWND s = t.Add(u"Static", u"To&...");

    EXPECT_EQ(FindWindowEx(t.parent, nullptr, u"button", nullptr), a);  // null title: any
    // The second argument names the child to continue after, so passing a finds the next match, b.
    // "BUTTON" matches "Button" because class names compare without case.
    EXPECT_EQ(FindWindowEx(t.parent, a, u"Button", nullptr), b);
    EXPECT_EQ(FindWindowEx(t.parent, b, u"Button", nullptr), c);
    // After c no Button is left, since s has the class Static.
    EXPECT_EQ(FindWindowEx(t.parent, c, u"Button", nullptr), nullptr);
    EXPECT_EQ(FindWindowEx(t.parent, nullptr, u"Button", u""), c);  // empty title: only empty
    // "to" matches "To" because the whole title compares without case.
    EXPECT_EQ(FindWindowEx(t.parent, nullptr, u"Button", u"to"), a);
    EXPECT_EQ(FindWindowEx(t.parent, nullptr, u"Button", u"T"), nullptr);  // no substring match
    // A null class matches any class. The '&' in the title is compared as a plain character, so
    // "to&..." finds "To&...".
    EXPECT_EQ(FindWindowEx(t.parent, nullptr, nullptr, u"to&..."), s);
    // A prefix of the class name does not match: class names, like titles, must match whole.
    EXPECT_EQ(FindWindowEx(t.parent, nullptr, u"Butto", nullptr), nullptr);
    // A "child after" that is not a child of the parent finds nothing.
    EXPECT_EQ(FindWindowEx(t.parent, t.parent, u"Button", nullptr), nullptr);
    // Only direct children are searched.
    ScriptedWindow grand;
    // g is a child of a, so it is a grandchild of t.parent.
    HWND g = grand.MakeChild(a, u"Edit");
    EXPECT_EQ(FindWindowEx(t.parent, nullptr, u"Edit", nullptr), nullptr);
    EXPECT_EQ(FindWindowEx(a, nullptr, u"Edit", nullptr), g);
}

TEST_F(DesktopTest, ChildrenKeepCreationOrderAndTopLevelWindowsStackNewestFirst) {
    Tree t;
    t.parent = t.top.MakeTop(u"Frame");
    HWND a = t.Add(u"A", u""), b = t.Add(u"B", u""), c = t.Add(u"C", u"");
    EXPECT_EQ(GetWindow(t.parent, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), nullptr);

    // HWND_TOP with SWP_NOMOVE | SWP_NOSIZE changes only the order, putting c first. The sibling
    // order becomes c, a, b, so b is now last.
    ASSERT_TRUE(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(t.parent, GW_CHILD), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);

    ScriptedWindow second;
    // Newer top-level windows come first, so top2 stands before t.parent in the top-level order.
    HWND top2 = second.MakeTop(u"Frame", u"second");
    EXPECT_EQ(FindWindow(u"frame", nullptr), top2);
    // With a null parent the search covers top-level windows. Continuing after top2, it reaches
    // the older Frame.
    EXPECT_EQ(FindWindowEx(nullptr, top2, u"Frame", nullptr), t.parent);
    EXPECT_EQ(GetWindow(top2, GW_HWNDNEXT), t.parent);
}

TEST_F(DesktopTest, ParentOwnerAndAncestors) {
    ScriptedWindow owner, popup, child, grandchild;
    HWND o = owner.MakeTop(u"Owner");
    // p is a popup created with o as its owner, not as its parent.
    HWND p = popup.CreateEx(0, u"Popup", u"", WS_POPUP, 0, 0, 10, 10, o);
    HWND c = child.MakeChild(p, u"Child");
    HWND g = grandchild.MakeChild(c, u"Grand");
    EXPECT_EQ(GetParent(g), c);
    EXPECT_EQ(GetParent(c), p);
    EXPECT_EQ(GetParent(p), o);  // a top-level window's parent is its owner
    EXPECT_EQ(GetParent(o), nullptr);
    EXPECT_EQ(GetWindow(p, GW_OWNER), o);
    // GA_ROOT climbs parents only and stops at the top-level popup. GA_ROOTOWNER then follows the
    // owner link on to o.
    EXPECT_EQ(GetAncestor(g, GA_ROOT), p);
    EXPECT_EQ(GetAncestor(g, GA_ROOTOWNER), o);
    EXPECT_EQ(GetAncestor(p, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(p, g));
    // IsChild follows parents, not owners, so the owner o is not an ancestor of g.
    EXPECT_FALSE(IsChild(o, g));
}

TEST_F(DesktopTest, AChildIsVisibleOnlyWhenAllItsAncestorsAre) {
    Tree t;
    t.parent = t.top.MakeTop(u"Frame");
    HWND mid = t.Add(u"Mid", u"");
    ScriptedWindow leafWin;
    HWND leaf = leafWin.MakeChild(mid, u"Leaf");
    EXPECT_TRUE(IsWindowVisible(leaf));
    ShowWindow(mid, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(leaf));
    EXPECT_TRUE(GetWindowLongPtr(leaf, GWL_STYLE) & WS_VISIBLE);  // its own flag stays
    ShowWindow(mid, SW_SHOW);
    ShowWindow(t.parent, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(leaf));
    ShowWindow(t.parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(leaf));
    // This child is made without WS_VISIBLE, so it is hidden even though all its ancestors are
    // shown.
    HWND hidden = t.Add(u"Hidden", u"", WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(hidden));

    EXPECT_TRUE(IsWindowEnabled(leaf));
    EnableWindow(leaf, false);
    EXPECT_FALSE(IsWindowEnabled(leaf));
    // Disabling the leaf sends it WM_ENABLE exactly once.
    EXPECT_EQ(plat::CountMessages(leafWin, WM_ENABLE), 1u);
}

TEST_F(DesktopTest, ChildRectanglesAreInScreenCoordinatesAndFollowTheParent) {
    ScriptedWindow top, child;
    HWND p = top.CreateEx(0, u"Frame", u"", WS_VISIBLE | WS_POPUP | WS_BORDER, 100, 50, 400, 300,
                          nullptr);
    HWND c = child.CreateEx(0, u"Edit", u"", WS_VISIBLE | WS_CHILD, 10, 20, 100, 25, p);
    RECT r;
    ASSERT_TRUE(GetWindowRect(c, r));
    // Worked numbers: the parent's client area starts at 100+1, 50+1 = 101, 51. The child's 10, 20
    // offset puts its corner at 111, 71, and its 100x25 size gives 211, 96.
    EXPECT_EQ(r, (RECT{111, 71, 211, 96}));  // inside the 1-pixel border
    ASSERT_TRUE(GetClientRect(p, r));
    // The client area is the window less one border pixel on each side: 400-2 = 398 wide and 300-2
    // = 298 high.
    EXPECT_EQ(r, (RECT{0, 0, 398, 298}));
    ClearMessages(top);  // the system also tells a window made where it stands
    MoveWindow(p, 200, 60, 400, 300, true);
    ASSERT_TRUE(GetWindowRect(c, r));
    // The parent moved by 100, 10, and the child's screen rectangle moved with it.
    EXPECT_EQ(r, (RECT{211, 81, 311, 106}));
    POINT pt{5, 5};
    ClientToScreen(c, pt);
    // The child has no border, so its client origin is 211, 81. Adding 5 gives 216, 86.
    EXPECT_EQ(pt, (POINT{216, 86}));
    ScreenToClient(p, pt);
    // The parent's client origin is now 201, 61, so 216-201 = 15 and 86-61 = 25, which is the
    // child's offset plus 5.
    EXPECT_EQ(pt, (POINT{15, 25}));
    ASSERT_TRUE(GetWindowRectIn(c, p, r));  // the child's place in its parent's client
    EXPECT_EQ(r, (RECT{10, 20, 110, 45}));
    // Messages were cleared before the move, so exactly one WM_MOVE counts.
    EXPECT_EQ(plat::CountMessages(top, WM_MOVE), 1u);
    EXPECT_EQ(plat::CountMessages(top, WM_SIZE), 0u);  // same size: no WM_SIZE
}

TEST_F(DesktopTest, DestroySendsDestroyTopDownAndNcDestroyBottomUpAndDeletesOwnObjects) {
    std::vector<std::pair<std::u16string, UINT>> order;
    // Each handler records only WM_DESTROY and WM_NCDESTROY under its window's name. It returns
    // false for every message, leaving all of them unhandled.
    auto tracker = [&order](std::u16string name) {
        return [&order, name](UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m == WM_DESTROY || m == WM_NCDESTROY) order.emplace_back(name, m);
            return false;
        };
    };
    ScriptedWindow top(tracker(u"top")), child(tracker(u"child")), grand(tracker(u"grand"));
    HWND t = top.MakeTop(u"Frame");
    HWND c = child.MakeChild(t, u"Child");
    HWND g = grand.MakeChild(c, u"Grand");
    // A window made by class name belongs to the desktop and goes with its window.
    static int deleted;
    // deleted is static so the local class's destructor can reach it, since a local class cannot
    // capture. It is reset here because a static keeps its value across runs of the test.
    deleted = 0;
    struct Counted : Window {
        ~Counted() override { ++deleted; }
    };
    // The factory returns a new Counted. The count of 1 checked after destruction shows the
    // desktop deletes that object when its window is destroyed.
    RegisterWindowClass(u"Counted", [] { return new Counted; });
    // k is a child of g, so destroying t takes it down as well.
    HWND k = CreateWindowEx(0, u"Counted", u"", WS_CHILD, 0, 0, 5, 5, g);
    ASSERT_NE(k, nullptr);

    ASSERT_TRUE(DestroyWindow(t));
    std::vector<std::pair<std::u16string, UINT>> expected{
        {u"top", WM_DESTROY},     {u"child", WM_DESTROY},   {u"grand", WM_DESTROY},
        {u"grand", WM_NCDESTROY}, {u"child", WM_NCDESTROY}, {u"top", WM_NCDESTROY}};
    // WM_DESTROY reaches parents before children, and WM_NCDESTROY reaches children before
    // parents.
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(t));
    EXPECT_FALSE(IsWindow(g));
    EXPECT_FALSE(IsWindow(k));
    EXPECT_EQ(deleted, 1);
    // After destruction the ScriptedWindow no longer holds a handle.
    EXPECT_EQ(top.Handle(), nullptr);
    EXPECT_EQ(FindWindow(u"Frame", nullptr), nullptr);
}

TEST_F(DesktopTest, AChildTellsItsParentWhenItComesAndGoes) {
    ScriptedWindow top, child;
    HWND t = top.MakeTop(u"Frame");
    HWND c = child.MakeChild(t, u"Child", u"", 7);
    // Destroying the child sends the parent the second notice.
    child.DestroyWindow();
    std::vector<std::pair<int, LPARAM>> notes;
    for (const auto& m : plat::Messages(top))
        if (m.message == WM_PARENTNOTIFY) notes.emplace_back(int(m.wParam), m.lParam);
    ASSERT_EQ(notes.size(), 2u);
    // The low word of wParam is the event and the high word is the child's id, 7. lParam carries
    // the child's handle.
    EXPECT_EQ(notes[0], std::make_pair(int(MAKEWPARAM(WM_CREATE, 7)), reinterpret_cast<LPARAM>(c)));
    EXPECT_EQ(notes[1],
              std::make_pair(int(MAKEWPARAM(WM_DESTROY, 7)), reinterpret_cast<LPARAM>(c)));
}

TEST_F(DesktopTest, TextsIdsProcessAndThread) {
    ScriptedWindow top, child;
    HWND t = top.CreateEx(0, u"Frame", u"标题", WS_POPUP, 0, 0, 10, 10, nullptr);
    HWND c = child.MakeChild(t, u"Edit", u"", 1026);
    EXPECT_EQ(GetClassName(t), u"Frame");
    EXPECT_EQ(GetWindowText(t), u"标题");
    // The length counts UTF-16 units: the two-character title gives 2.
    EXPECT_EQ(GetWindowTextLength(t), 2);
    EXPECT_TRUE(SetWindowText(t, u"new"));
    EXPECT_EQ(GetWindowText(t), u"new");
    EXPECT_EQ(GetDlgCtrlID(c), 1026);
    // A top-level window has the id 0.
    EXPECT_EQ(GetDlgCtrlID(t), 0);
    EXPECT_EQ(GetDlgItem(t, 1026), c);
    SetWindowLongPtr(c, GWLP_USERDATA, 77);
    EXPECT_EQ(GetWindowLongPtr(c, GWLP_USERDATA), 77);
    uint32_t pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(c, &pid), 0u);
    EXPECT_NE(pid, 0u);

    // Only the class and the style are set; every other field keeps its default.
    CREATESTRUCT cs;
    cs.className = u"Other";
    cs.style = WS_POPUP;
    // Windows made while inProcess lives are credited to process 4242. They stay on this thread,
    // so the thread id equals t's.
    plat::WindowProcessScope inProcess(4242);
    ScriptedWindow other;
    HWND o = other.Create(cs);
    EXPECT_EQ(GetWindowThreadProcessId(o, &pid), GetWindowThreadProcessId(t, nullptr));
    EXPECT_EQ(pid, 4242u);

    // Gone windows answer nothing.
    top.DestroyWindow();
    // Destroying top destroys its child c too. Both handles then answer empty or zero.
    EXPECT_EQ(GetClassName(t), u"");
    EXPECT_EQ(GetWindowThreadProcessId(t, &pid), 0u);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
}

TEST_F(DesktopTest, WindowFromPointFindsTheDeepestVisibleWindowInsideItsRegion) {
    ScriptedWindow top, child, hidden, disabled;
    HWND t = top.CreateEx(0, u"Frame", u"", WS_VISIBLE | WS_POPUP, 0, 0, 200, 200, nullptr);
    HWND c = child.CreateEx(0, u"Child", u"", WS_VISIBLE | WS_CHILD, 10, 10, 50, 50, t);
    // This child has no WS_VISIBLE, so it never takes the point.
    hidden.CreateEx(0, u"Hidden", u"", WS_CHILD, 100, 100, 50, 50, t);
    disabled.CreateEx(0, u"Disabled", u"", WS_VISIBLE | WS_CHILD | WS_DISABLED, 100, 10, 50, 50, t);
    EXPECT_EQ(WindowFromPoint({20, 20}), c);
    EXPECT_EQ(WindowFromPoint({120, 120}), t);  // hidden child is not there
    EXPECT_EQ(WindowFromPoint({120, 20}), t);   // disabled child gives its parent
    const HWND nothing = WindowFromPoint({500, 500});  // the desktop's, or none
    EXPECT_TRUE(nothing == nullptr || nothing == GetDesktopWindow()) << nothing;
    Region round = Region::RoundRect(0, 0, 50, 50, 20, 20);
    SetWindowRgn(c, &round, false);
    // The region is in the child's own coordinates. Screen point 10, 10 is the child's 0, 0, which
    // lies in the rounded-off corner, so the parent is hit.
    EXPECT_EQ(WindowFromPoint({10, 10}), t);  // the cut-off corner
    // Screen point 35, 35 is the child's 25, 25, which is well inside the region.
    EXPECT_EQ(WindowFromPoint({35, 35}), c);
    Region got;
    EXPECT_TRUE(GetWindowRgn(c, got));
    // The region comes back in window coordinates: the corner 0, 0 is cut off, while 25, 0 on the
    // top edge stays inside.
    EXPECT_FALSE(got.Contains(0, 0));
    EXPECT_TRUE(got.Contains(25, 0));
}

TEST_F(DesktopTest, AWindowKeepsABigAndASmallIconAndSettingOneGivesBackThePrevious) {
    // The desktop only keeps the handles, so any values serve.
    const auto icon = [](uintptr_t v) { return LPARAM(v); };
    ScriptedWindow first, second;
    HWND a = first.MakeTop(u"Frame");
    HWND b = second.MakeTop(u"Frame");
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_BIG), 0);
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_SMALL), 0);

    // WM_SETICON returns the previous icon of that kind, which is 0 at first.
    EXPECT_EQ(SendMessage(a, WM_SETICON, ICON_BIG, icon(0x110)), 0);
    EXPECT_EQ(SendMessage(a, WM_SETICON, ICON_SMALL, icon(0x220)), 0);
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_BIG), icon(0x110));
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_SMALL), icon(0x220));
    EXPECT_EQ(SendMessage(a, WM_SETICON, ICON_BIG, icon(0x330)), icon(0x110));
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_BIG), icon(0x330));
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_SMALL), icon(0x220)) << "the other kind stays";
    // Setting 0 clears the small icon and returns the one it replaced.
    EXPECT_EQ(SendMessage(a, WM_SETICON, ICON_SMALL, 0), icon(0x220));
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_SMALL), 0);

    // A kind of icon the desktop does not know changes nothing.
    EXPECT_EQ(SendMessage(a, WM_SETICON, 7, icon(0x440)), 0);
    EXPECT_EQ(SendMessage(a, WM_GETICON, 7), 0);
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_BIG), icon(0x330));
    EXPECT_EQ(SendMessage(b, WM_GETICON, ICON_BIG), 0) << "each window has its own";

    // A window that answers the question itself is asked; the stored icon is
    // what the standard procedure gives.
    second.SetHandler([](UINT m, WPARAM w, LPARAM, LRESULT& r) {
        // The handler takes only WM_GETICON for the small icon; it returns false for everything
        // else.
        if (m != WM_GETICON || w != ICON_SMALL) return false;
        r = 0x550;
        return true;
    });
    EXPECT_EQ(SendMessage(b, WM_GETICON, ICON_SMALL), icon(0x550));
    // DefWindowProc bypasses the handler and gives the stored icon. b never had one set, so it
    // returns 0.
    EXPECT_EQ(DefWindowProc(b, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_TRUE(DestroyWindow(a));
    // A destroyed window answers 0.
    EXPECT_EQ(SendMessage(a, WM_GETICON, ICON_BIG), 0);
}
