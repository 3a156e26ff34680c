// The standard frame of a captioned top-level window: the caption moves the
// window, its boxes minimise and close it.
#include "platform/window/sim/DesktopState.h"

namespace plat {

namespace {

// Takes the desktop lock; std::mutex is not recursive, so a helper that locks must not be called
// while this lock is held.
std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(Desk().lock); }

constexpr LRESULT kHtClient = 1, kHtCaption = 2, kHtMinButton = 8, kHtClose = 20;
constexpr UINT kNcLButtonUp = 0x00A2;  // WM_NCLBUTTONUP
constexpr WPARAM kScMinimize = 0xF020, kScClose = 0xF060;
// Width of each caption box: the close box takes the rightmost 20 units of the band and the
// minimise box the 20 before it.
constexpr int kBoxWidth = 20;

// Window coordinates of the caption band; false without a caption.
bool CaptionLocked(DesktopState& d, HWND h, RECT& band) {
    // Must be called with the desktop lock held. Child windows get no band, and neither does a
    // style that lacks any bit of WS_CAPTION.
    WindowData* w = d.Find(h);
    if (!w || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION) return false;
    const RECT in = ClientInsets(w->style);
    // In window coordinates. With insets left 4, right 4 and top 30 on a window 200 wide, the band
    // is {4, 4, 196, 30}.
    band = {in.left, in.left, w->rect.Width() - in.right, in.top};
    return true;
}

// The window being moved by its caption, and where it was taken.
struct Move {
    HWND hwnd = nullptr;
    POINT grab;  // the cursor relative to the window's corner
};
// Per thread, so each thread tracks at most one move; hwnd is null when none is in progress.
thread_local Move g_move;  // the window's own thread moves it

}  // namespace

// Takes the lock itself. When there is no caption it returns false and leaves both rectangles
// untouched. With a band right edge of 196, close is 176..196 and minimise is 156..176.
bool CaptionButtons(HWND hwnd, RECT& minimise, RECT& close) {
    auto l = Lock();
    RECT band;
    if (!CaptionLocked(Desk(), hwnd, band)) return false;
    close = {band.right - kBoxWidth, band.top, band.right, band.bottom};
    minimise = {close.left - kBoxWidth, band.top, close.left, band.bottom};
    return true;
}

// Returns true when it handled the message and set `result`; false tells the caller to handle the
// message itself.
bool DefFrameMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_NCHITTEST: {
            RECT band, minimise, close, window;
            {
                // Scoped so the lock is released before CaptionButtons, which takes it again and
                // would otherwise deadlock.
                auto l = Lock();
                if (!CaptionLocked(Desk(), hwnd, band)) return false;
                window = Desk().Find(hwnd)->rect;
            }
            CaptionButtons(hwnd, minimise, close);
            // lParam carries screen coordinates; subtracting the window corner gives the window
            // coordinates used by the band and the boxes.
            const int x = GET_X_LPARAM(lParam) - window.left, y = GET_Y_LPARAM(lParam) - window.top;
            // The boxes lie inside the band, so they are tested first. Points outside the band,
            // frame edges included, report the client area.
            result = PtInRect(close, x, y)      ? kHtClose
                     : PtInRect(minimise, x, y) ? kHtMinButton
                     : PtInRect(band, x, y)     ? kHtCaption
                                                : kHtClient;
            return true;
        }
        case WM_NCLBUTTONDOWN:
            // Only a press on the caption starts a move; box presses go to the caller, and the
            // button-up decides.
            if (LRESULT(wParam) != kHtCaption) return false;
            {
                RECT r;
                GetWindowRect(hwnd, r);
                // Stores the grab offset: a press at screen (150, 20) on a window whose corner is
                // at (100, 10) stores (50, 10).
                g_move = {hwnd, {GET_X_LPARAM(lParam) - r.left, GET_Y_LPARAM(lParam) - r.top}};
            }
            // The capture is what the mouse-move case checks before moving the window.
            SetCapture(hwnd);
            result = 0;
            return true;
        case kNcLButtonUp:
            // The boxes act on release, through WM_SYSCOMMAND sent to the same window.
            if (LRESULT(wParam) == kHtClose) SendMessage(hwnd, WM_SYSCOMMAND, kScClose, lParam);
            if (LRESULT(wParam) == kHtMinButton) SendMessage(hwnd, WM_SYSCOMMAND, kScMinimize, lParam);
            result = 0;
            // Only the two boxes count as handled; any other button-up returns false, although
            // `result` is still set to 0.
            return LRESULT(wParam) == kHtClose || LRESULT(wParam) == kHtMinButton;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // Only the window that started the move, and only while it still holds the capture. If
            // the capture went elsewhere, g_move stays set but nothing moves.
            if (g_move.hwnd != hwnd || GetCapture() != hwnd) return false;
            // Client coordinates: back to the screen.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd, at);
            // The new corner is the cursor minus the grab: a cursor at screen (300, 40) with grab
            // (50, 10) puts the corner at (250, 30). Size and z-order are kept.
            SetWindowPos(hwnd, nullptr, at.x - g_move.grab.x, at.y - g_move.grab.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
            // The release also applies the final position. Only then is the move cleared and the
            // capture released, which notifies this window of the capture change.
            if (message == WM_LBUTTONUP) {
                g_move = {};
                ReleaseCapture();
            }
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace plat
