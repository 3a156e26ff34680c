// The user's side: foreground, focus, capture and the cursor; the screen's
// metrics; the invalid parts of windows and their repainting.
#include "platform/window/WindowObserver.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

// --- Input: foreground, focus, capture, cursor -----------------------------------------

HWND GetForegroundWindow() {
    if (WindowObserver* o = CurrentWindowObserver()) o->ForegroundQueried();
    return Ours(::GetForegroundWindow());
}
namespace {

bool IsOwnedBy(::HWND window, ::HWND owner) {
    for (::HWND w = ::GetWindow(window, GW_OWNER); w; w = ::GetWindow(w, GW_OWNER))
        if (w == owner) return true;
    return false;
}

}  // namespace

bool SetForegroundWindow(HWND hwnd) {
    const ::HWND target = Sys(hwnd);
    const ::HWND before = ::GetForegroundWindow();
    if (!::SetForegroundWindow(target)) return false;
    // Remembered for when it goes (GiveForegroundBack); a window of its own,
    // going first, hands the front back to it anyway.
    if (before && before != target && ObjectOf(target) && !IsOwnedBy(before, target))
        ::SetPropW(target, kReturnToProp, before);
    return true;
}

bool AttachThreadInput(uint32_t attachThread, uint32_t toThread, bool attach) {
    return ::AttachThreadInput(attachThread, toThread, attach);
}

HWND GetActiveWindow() { return Ours(::GetActiveWindow()); }
HWND GetFocus() { return Ours(::GetFocus()); }
HWND SetFocus(HWND hwnd) { return Ours(::SetFocus(Sys(hwnd))); }
HWND GetCapture() { return Ours(::GetCapture()); }
HWND SetCapture(HWND hwnd) { return Ours(::SetCapture(Sys(hwnd))); }
bool ReleaseCapture() { return ::ReleaseCapture(); }

bool GetCursorPos(POINT& pt) {
    ::POINT p;
    if (!::GetCursorPos(&p)) return false;
    pt = Ours(p);
    return true;
}

bool SetCursorPos(int x, int y) { return ::SetCursorPos(x, y); }
void SetArrowCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }
HWND WindowFromPoint(POINT pt) { return Ours(::WindowFromPoint(Sys(pt))); }

// --- Screen ----------------------------------------------------------------------------------

int GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

bool GetWorkArea(RECT& rect) {
    ::RECT r;
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return false;
    rect = Ours(r);
    return true;
}

// --- Painting ----------------------------------------------------------------------------------

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    if (WindowObserver* o = CurrentWindowObserver()) o->Invalidated(hwnd);
    ::RECT r;
    if (rect) r = Sys(*rect);
    return ::InvalidateRect(Sys(hwnd), rect ? &r : nullptr, erase);
}

bool ValidateRect(HWND hwnd, const RECT* rect) {
    ::RECT r;
    if (rect) r = Sys(*rect);
    return ::ValidateRect(Sys(hwnd), rect ? &r : nullptr);
}

bool GetUpdateRect(HWND hwnd, RECT* rect) {
    ::RECT r{};
    const bool invalid = ::GetUpdateRect(Sys(hwnd), &r, false);
    if (rect) *rect = Ours(r);
    return invalid;
}

bool UpdateWindow(HWND hwnd) { return ::UpdateWindow(Sys(hwnd)); }

void* BeginPaint(HWND hwnd, PAINTSTRUCT& ps) {
    ::PAINTSTRUCT sys{};
    HDC dc = ::BeginPaint(Sys(hwnd), &sys);
    if (WindowObserver* o = CurrentWindowObserver(); o && dc) o->Painted(hwnd);
    ps.hdc = dc;
    ps.erase = sys.fErase;
    ps.rcPaint = Ours(sys.rcPaint);
    return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps) {
    ::PAINTSTRUCT sys{};
    sys.hdc = static_cast<HDC>(ps.hdc);
    sys.fErase = ps.erase;
    sys.rcPaint = Sys(ps.rcPaint);
    return ::EndPaint(Sys(hwnd), &sys);
}

}  // namespace plat
