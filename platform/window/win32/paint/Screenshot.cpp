// Pictures of the screen as the system shows it: a block transfer from the
// screen's device context (what the window manager composed), after the
// calling thread's waiting repaints are done.
#include <algorithm>
#include <vector>

#include "platform/window/Screenshot.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

namespace {

Bitmap CaptureScreenRect(const ::RECT& r) {
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    if (w <= 0 || h <= 0) return {};
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bitmap out;
    if (dib && bits) {
        HGDIOBJ old = ::SelectObject(memory, dib);
        ::BitBlt(memory, 0, 0, w, h, screen, int(r.left), int(r.top), SRCCOPY | CAPTUREBLT);
        ::GdiFlush();
        ::SelectObject(memory, old);
        // The screen has no alpha: every pixel is opaque.
        const auto* px = static_cast<const uint32_t*>(bits);
        std::vector<uint32_t> argb(size_t(w) * size_t(h));
        for (size_t i = 0; i < argb.size(); ++i) argb[i] = px[i] | 0xFF000000u;
        out = Bitmap::FromArgb(w, h, argb);
    }
    if (dib) ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return out;
}

// Repaints what waits on the calling thread, then lets the display catch up:
// the X server shows a window Wine has just mapped some time later, and Wine
// hands a window's drawing to the X server while its thread waits for
// messages, not while it sleeps (a menu photographed at once came out as the
// desktop behind it). So the 200 ms are spent waiting for messages, which
// lets Wine do that; nothing posted is taken from the queue.
void Settle(::HWND hwnd) {
    if (hwnd) ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::MSG m;
    while (::PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&m);
    ::GdiFlush();
    const ULONGLONG end = ::GetTickCount64() + 200;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(end - now, 20)),
                                    QS_ALLINPUT);
        ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    }
}

}  // namespace

Bitmap CaptureWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return {};
    // The picture is of the window, not of what covers it: its top-level
    // window goes over the others for the moment of the copy, unactivated.
    ::HWND root = ::GetAncestor(Sys(hwnd), GA_ROOT);
    const bool wasTopmost = ::GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_TOPMOST;
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // The system's HWND_TOPMOST and HWND_NOTOPMOST (its macros would name ours here).
    ::HWND const topmost = reinterpret_cast<::HWND>(intptr_t(-1));
    ::HWND const notTopmost = reinterpret_cast<::HWND>(intptr_t(-2));
    // Also when it is topmost already: over the other topmost windows.
    ::SetWindowPos(root, topmost, 0, 0, 0, 0, kKeep);
    Settle(Sys(hwnd));
    ::RECT r;
    Bitmap out;
    if (::GetWindowRect(Sys(hwnd), &r)) out = CaptureScreenRect(r);
    if (!wasTopmost) ::SetWindowPos(root, notTopmost, 0, 0, 0, 0, kKeep);
    return out;
}

Bitmap CaptureDesktop() {
    Settle(nullptr);
    return CaptureScreenRect(
        ::RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
}

bool SaveScreenshot(HWND hwnd, std::u16string_view path) {
    Bitmap b = hwnd ? CaptureWindow(hwnd) : CaptureDesktop();
    return !b.IsNull() && b.SavePng(path);
}

}  // namespace plat
