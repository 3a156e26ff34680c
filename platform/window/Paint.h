// Painting, in the window system's contract. The pixels of the windows: every
// window that paints gets a surface of its
// client size, kept as it was last painted, so that a screenshot shows what
// the program drew. Painting goes through PaintDC, as BeginPaint/EndPaint do.
// A surface is off the screen already: the screen is composed from the
// surfaces, each taken while no paint of it is under way, so a window paints
// straight onto its surface and nothing half-drawn is ever shown.
#pragma once

#include <memory>

#include "platform/window/Window.h"
#include "platform/draw/Gdi.h"

namespace plat {

// The window's client pixels, made (or resized, keeping the top-left part) to
// the client size on demand; the null bitmap for no window or an empty client.
Bitmap GetWindowSurface(HWND hwnd);
bool HasWindowSurface(HWND hwnd);

// What the window system holds while a window is painted on.
struct PaintHold;

// WM_PAINT: validates the invalid part and draws on the window's surface,
// clipped to that part.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    bool IsValid() const { return m_canvas != nullptr; }
    Canvas& Dc() { return *m_canvas; }
    // The part to repaint, in client coordinates.
    const RECT& PaintRect() const { return m_ps.rcPaint; }

private:
    HWND m_hwnd;
    std::unique_ptr<PaintHold> m_painting;
    PAINTSTRUCT m_ps;
    std::unique_ptr<Canvas> m_canvas;
};

// Drawing on the client area outside WM_PAINT (the system's GetDC).
class ClientDC {
public:
    explicit ClientDC(HWND hwnd);
    ~ClientDC();
    ClientDC(const ClientDC&) = delete;
    ClientDC& operator=(const ClientDC&) = delete;
    bool IsValid() const { return m_canvas != nullptr; }
    Canvas& Dc() { return *m_canvas; }

private:
    std::unique_ptr<PaintHold> m_drawing;
    std::unique_ptr<Canvas> m_canvas;
};

// Union of two regions (the system's CombineRgn with RGN_OR).
Region UnionRegion(const Region& a, const Region& b);

// The system's window animation: here the window is shown at once in its final
// place (the simulated desktop counts the animations asked for).
enum : uint32_t { AW_SLIDE = 0x00040000, AW_VER_NEGATIVE = 0x00000008, AW_HIDE = 0x00010000 };
bool AnimateWindow(HWND hwnd, uint32_t durationMs, uint32_t flags);

}  // namespace plat
