// The windows' pixels on the system's windows: every window that paints
// keeps a surface of its client size (a DIB section); painting draws on it and
// then copies the painted part to the window, so nothing half-drawn reaches
// the screen and a repaint after uncovering is one block transfer.
#include "platform/window/Paint.h"
#include "platform/draw/gdi/GdiInternal.h"
#include "platform/window/WindowObserver.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

namespace {

// Copies the rectangle of the surface to the same place of the device,
// through the thread's one memory DC (every paint copies: one DC made and
// dropped per paint is wasted work).
void Show(HDC dc, const Bitmap& surface, const RECT& r) {
    struct Memory {
        HDC dc = ::CreateCompatibleDC(nullptr);
        ~Memory() { ::DeleteDC(dc); }
    };
    thread_local Memory memory;
    HGDIOBJ old = ::SelectObject(memory.dc, DibOf(surface));
    ::BitBlt(dc, r.left, r.top, r.Width(), r.Height(), memory.dc, r.left, r.top, SRCCOPY);
    ::SelectObject(memory.dc, old);
}

}  // namespace

struct PaintHold {
    HWND hwnd = nullptr;
    Bitmap surface;
};

PaintDC::PaintDC(HWND hwnd) : m_hwnd(hwnd), m_painting(std::make_unique<PaintHold>()) {
    BeginPaint(hwnd, m_ps);
    m_painting->surface = GetWindowSurface(hwnd);
    if (m_painting->surface.IsNull()) return;
    m_canvas = std::make_unique<Canvas>(m_painting->surface);
    m_canvas->IntersectClipRect(m_ps.rcPaint);
}

PaintDC::~PaintDC() {
    m_canvas.reset();
    if (m_ps.hdc && !m_painting->surface.IsNull())
        Show(static_cast<HDC>(m_ps.hdc), m_painting->surface, m_ps.rcPaint);
    EndPaint(m_hwnd, m_ps);
}

ClientDC::ClientDC(HWND hwnd) : m_drawing(std::make_unique<PaintHold>()) {
    m_drawing->hwnd = hwnd;
    m_drawing->surface = GetWindowSurface(hwnd);
    if (!m_drawing->surface.IsNull()) m_canvas = std::make_unique<Canvas>(m_drawing->surface);
}

ClientDC::~ClientDC() {
    m_canvas.reset();
    if (m_drawing->surface.IsNull()) return;
    const ::HWND hwnd = Sys(m_drawing->hwnd);
    if (HDC dc = ::GetDC(hwnd)) {
        Show(dc, m_drawing->surface,
             RECT{0, 0, m_drawing->surface.Width(), m_drawing->surface.Height()});
        ::ReleaseDC(hwnd, dc);
    }
}

bool AnimateWindow(HWND hwnd, uint32_t durationMs, uint32_t flags) {
    if (!IsWindow(hwnd)) return false;
    if (WindowObserver* o = CurrentWindowObserver()) o->Animated(hwnd);
    if (::AnimateWindow(Sys(hwnd), durationMs, flags)) return true;
    // Some window managers refuse the animation: the window is shown or hidden at once.
    ShowWindow(hwnd, (flags & AW_HIDE) ? SW_HIDE : SW_SHOWNA);
    if (!(flags & AW_HIDE)) UpdateWindow(hwnd);
    return true;
}

}  // namespace plat
