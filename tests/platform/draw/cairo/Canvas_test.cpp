// The window system's pixels over the drawing: a paint and the screenshots of
// windows in their order.
#include "support/ControlsTestSupport.h"
#include "support/DesktopTestSupport.h"
#include "platform/Time.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Paint.h"

#include <atomic>
#include <thread>

using namespace plat;
using qntest::ControlsTest;

// Windows paint straight onto their surfaces: a screenshot taken on another
// thread while a paint is under way waits for it and shows the paint done.
TEST_F(ControlsTest, AScreenshotShowsNoPaintHalfDone) {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> shotTaken{false};
    std::thread painter([&] {
        qntest::ScriptedWindow w;
        w.CreateEx(0, u"Slow", u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr);
        {
            PaintDC dc(w.Handle());
            dc.Dc().FillSolidRect({0, 0, 40, 30}, RGB(200, 0, 0));
            window = w.Handle();
            Sleep(150);
            dc.Dc().FillSolidRect({0, 0, 40, 30}, RGB(0, 120, 0));
        }
        while (!shotTaken) Sleep(1);
    });
    while (!window) Sleep(1);
    const Bitmap shot = CaptureWindow(window);
    shotTaken = true;
    painter.join();
    EXPECT_EQ(shot.GetPixel(20, 15), RGB(0, 120, 0));
}

TEST_F(ControlsTest, TheDesktopScreenshotShowsWindowsInTheirOrderAndClippedByRegions) {
    struct Painter : qntest::ScriptedWindow {
        COLORREF colour;
        explicit Painter(COLORREF c) : colour(c) {
            SetHandler([this](UINT m, WPARAM, LPARAM, LRESULT&) {
                if (m != WM_PAINT) return false;
                PaintDC dc(Handle());
                RECT r;
                GetClientRect(Handle(), r);
                dc.Dc().FillSolidRect(r, colour);
                return true;
            });
        }
    };
    Painter below(RGB(200, 0, 0)), above(RGB(0, 0, 200));
    below.CreateEx(0, u"Below", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr);
    above.CreateEx(0, u"Above", u"", WS_POPUP | WS_VISIBLE, 150, 120, 200, 100, nullptr);
    Region round = Region::RoundRect(0, 0, 201, 101, 40, 40);
    SetWindowRgn(above.Handle(), &round, true);
    Bitmap shot = CaptureDesktop();
    EXPECT_EQ(shot.GetPixel(120, 150), RGB(200, 0, 0));
    EXPECT_EQ(shot.GetPixel(200, 150), RGB(0, 0, 200));  // the upper window covers the lower
    EXPECT_EQ(shot.GetPixel(151, 121), RGB(200, 0, 0));  // its cut corner shows the lower one
    SetForegroundWindow(below.Handle());
    shot = CaptureDesktop();
    EXPECT_EQ(shot.GetPixel(200, 150), RGB(200, 0, 0));
    Bitmap one = CaptureWindow(above.Handle());
    EXPECT_EQ(one.Width(), 200);
    EXPECT_EQ(one.GetPixel(100, 50), RGB(0, 0, 200));
}
