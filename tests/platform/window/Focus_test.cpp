// The keys follow activation: a window activated again gives them back to the
// control that had them, on every window system.
#include "platform/Time.h"
#include "platform/window/TestDesktop.h"
#include "support/DesktopTestSupport.h"

using namespace plat;
using qntest::DesktopTest;
using qntest::ScriptedWindow;

namespace {

// The system's window manager takes a moment to follow a change of the front
// window; the simulated desktop does it at once.
template <typename Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        PumpWaitingMessages();
        if (!done()) Sleep(10);
    }
    return done();
}

bool Activate(HWND top) {
    SetForegroundWindow(top);
    return PumpUntil([top] { return GetForegroundWindow() == top; });
}

}  // namespace

TEST_F(DesktopTest, AWindowActivatedAgainGivesTheKeysBackToTheControlThatHadThem) {
    ScriptedWindow first, firstBox, secondBox, other;
    const HWND a = first.MakeTop(u"QnFocusFirst");
    const HWND box1 = firstBox.MakeChild(a, u"QnFocusBox", u"", 1);
    const HWND box2 = secondBox.MakeChild(a, u"QnFocusBox", u"", 2);
    const HWND b = other.CreateEx(0, u"QnFocusOther", u"", WS_VISIBLE | WS_POPUP, 600, 100, 300,
                                  200, nullptr);
    ASSERT_TRUE(Activate(a));
    SetFocus(box2);
    ASSERT_EQ(GetFocus(), box2);

    ASSERT_TRUE(Activate(b));
    EXPECT_NE(GetFocus(), box2);
    ASSERT_TRUE(Activate(a));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == box2; })) << "not the first box either";
    EXPECT_NE(GetFocus(), box1);

    // A control that went meanwhile leaves the keys with the window itself.
    ASSERT_TRUE(Activate(b));
    DestroyWindow(box2);
    ASSERT_TRUE(Activate(a));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == a; }));
}
