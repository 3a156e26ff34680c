/*
 * Produces pictures of the simulated desktop and its windows. Before drawing, windows owned by the
 * calling thread are repainted so that their surfaces are current. Each window is drawn
 * recursively: its frame and caption, then its client area from its last painted surface (under a
 * surface lock with a bounded wait) or from a placeholder, then its visible children from the
 * bottom of the z-order up. CaptureDesktop draws a gradient background and then every visible
 * top-level window that is not minimised. SaveScreenshot captures the desktop when it is given a
 * null handle.
 */
#include "platform/window/Screenshot.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/sim/paint/SurfaceLock.h"

namespace plat {

namespace {

// The longest wait for a paint under way on another thread.
constexpr int kPaintWaitMs = 500;

bool HasStyle(HWND h, uint32_t style) { return (uint32_t(GetWindowLongPtr(h, GWL_STYLE)) & style) != 0; }

void RepaintOwnTree(HWND h) {
    if (!HasStyle(h, WS_VISIBLE)) return;
    // Only this thread's windows are updated; other threads' windows are captured as they were
    // last painted. A hidden window skips its whole subtree.
    if (GetWindowThreadProcessId(h, nullptr) == CurrentThreadId()) UpdateWindow(h);
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) RepaintOwnTree(c);
}

// Windows that never painted themselves: other programs' fixtures. Drawn the
// plain way the system draws its standard controls.
void DrawPlaceholder(Canvas& c, HWND h, const RECT& client) {
    std::u16string cls = GetClassName(h);
    std::u16string text = GetWindowText(h);
    // Any class name containing "Edit" or "edit" counts as a text field, so "RichEdit20W" is drawn
    // as a field too.
    bool field = EqualsNoCase(cls, u"Edit") || cls.find(u"Edit") != std::u16string::npos ||
                 cls.find(u"edit") != std::u16string::npos;
    Font font(u"宋体", 12);
    if (field) {
        c.FillSolidRect(client, RGB(255, 255, 255));
        c.FrameRect(client, RGB(122, 122, 122));
        c.DrawText(text, InflatedRect(client, -3, -2), DT_LEFT | DT_WORDBREAK | DT_NOPREFIX, font,
                   RGB(0, 0, 0));
        return;
    }
    c.FillSolidRect(client, RGB(240, 240, 240));
    if (HasStyle(h, WS_BORDER)) c.FrameRect(client, RGB(160, 160, 160));
    if (HasStyle(h, WS_CHILD) && !text.empty())
        c.DrawText(text, InflatedRect(client, -2, 0), DT_LEFT | DT_VCENTER | DT_SINGLELINE, font,
                   RGB(0, 0, 0));
}

void DrawNonClient(Canvas& c, HWND h, int w, int hh, const RECT& clientAt) {
    // A client area that covers the whole window means there is no frame to draw, e.g. client
    // {0,0,200,100} in a 200x100 window.
    if (clientAt.left == 0 && clientAt.top == 0 && clientAt.right == w && clientAt.bottom == hh)
        return;
    c.FillSolidRect({0, 0, w, hh}, RGB(214, 219, 233));
    c.FrameRect({0, 0, w, hh}, RGB(100, 110, 130));
    // A caption is drawn only when the client area's top offset is larger than its side offset;
    // with left 3 and top 26, the bar spans y 1 to 26.
    if (clientAt.top > clientAt.left) {
        RECT bar{1, 1, w - 1, clientAt.top};
        Path p;
        p.Rect(bar.left, bar.top, bar.Width(), bar.Height());
        c.FillPath(p, Brush::Vertical(bar.top, bar.bottom, RGB(88, 132, 196), RGB(52, 92, 158)));
        c.DrawText(GetWindowText(h), {6, 1, w - 6, clientAt.top}, DT_LEFT | DT_VCENTER |
                   DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, Font(u"宋体", 12),
                   RGB(255, 255, 255));
        RECT minimise, close;
        if (CaptionButtons(h, minimise, close)) {
            const COLORREF ink = RGB(255, 255, 255);
            // The minimise glyph is an 8x2 bar placed 6 px in from the left and 6 px above the
            // bottom. The close glyph is an 8x8 cross centred vertically: with a box height of 22,
            // cy is top + 7.
            const int mx = minimise.left + 6, my = minimise.bottom - 6;
            c.FillSolidRect({mx, my, mx + 8, my + 2}, ink);
            const int cx = close.left + 6, cy = close.top + (close.Height() - 8) / 2;
            c.StrokePath(Path().MoveTo(cx, cy).LineTo(cx + 8, cy + 8), Brush::Solid(ink), 1.5);
            c.StrokePath(Path().MoveTo(cx + 8, cy).LineTo(cx, cy + 8), Brush::Solid(ink), 1.5);
        }
    }
}

void DrawWindow(Canvas& c, HWND h, int x, int y) {
    RECT wr, client;
    if (!GetWindowRect(h, wr) || !GetClientRect(h, client)) return;
    int w = wr.Width(), hh = wr.Height();
    c.SaveDC();
    c.OffsetOrigin(x, y);
    c.IntersectClipRect({0, 0, w, hh});
    Region rgn;
    if (GetWindowRgn(h, rgn)) c.IntersectClipRgn(rgn);
    POINT o{0, 0};
    ClientToScreen(h, o);
    RECT clientAt = client;
    // Moves the client rectangle into window coordinates, using the client origin's screen
    // position minus the window's top-left corner.
    OffsetRect(clientAt, o.x - wr.left, o.y - wr.top);
    DrawNonClient(c, h, w, hh, clientAt);

    c.SaveDC();
    c.OffsetOrigin(clientAt.left, clientAt.top);
    c.IntersectClipRect(client);
    if (HasWindowSurface(h)) {
        // As last painted, not while a paint is under way.
        SurfaceLock whole(h, kPaintWaitMs);
        // After a timed-out wait the surface is still drawn, in whatever state it is in.
        c.DrawBitmap(0, 0, GetWindowSurface(h));
    } else
        DrawPlaceholder(c, h, client);
    // Children from the bottom of the order up.
    if (HWND first = GetWindow(h, GW_CHILD)) {
        // Walking from the last sibling with GW_HWNDPREV draws the higher windows over the lower
        // ones.
        for (HWND k = GetWindow(first, GW_HWNDLAST); k; k = GetWindow(k, GW_HWNDPREV)) {
            if (!HasStyle(k, WS_VISIBLE)) continue;
            RECT kr;
            GetWindowRect(k, kr);
            POINT p{kr.left, kr.top};
            // Screen coordinates become parent client coordinates, matching the origin that was
            // moved to the client corner above.
            ScreenToClient(h, p);
            DrawWindow(c, k, p.x, p.y);
        }
    }
    // The two RestoreDC calls undo the two SaveDC calls in reverse order.
    c.RestoreDC();
    c.RestoreDC();
}

}  // namespace

Bitmap CaptureWindow(HWND hwnd) {
    RECT wr;
    // A missing window or an empty window rectangle yields a null bitmap, which makes
    // SaveScreenshot fail.
    if (!IsWindow(hwnd) || !GetWindowRect(hwnd, wr) || IsRectEmpty(wr)) return {};
    RepaintOwnTree(hwnd);
    Bitmap shot(wr.Width(), wr.Height());
    Canvas c(shot);
    DrawWindow(c, hwnd, 0, 0);
    return shot;
}

Bitmap CaptureDesktop() {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND root = GetDesktopWindow();
    // All top-level windows on this thread are repainted first, including windows that are skipped
    // below.
    for (HWND t = GetWindow(root, GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT)) RepaintOwnTree(t);
    Bitmap shot(w, h);
    Canvas c(shot);
    Path p;
    p.Rect(0, 0, w, h);
    c.FillPath(p, Brush::Vertical(0, h, RGB(74, 120, 170), RGB(28, 62, 104)));
    if (HWND first = GetWindow(root, GW_CHILD)) {
        for (HWND t = GetWindow(first, GW_HWNDLAST); t; t = GetWindow(t, GW_HWNDPREV)) {
            // A minimised window shows only as its task-bar button.
            if (!HasStyle(t, WS_VISIBLE) || HasStyle(t, WS_MINIMIZE)) continue;
            RECT wr;
            GetWindowRect(t, wr);
            DrawWindow(c, t, wr.left, wr.top);
        }
    }
    return shot;
}

bool SaveScreenshot(HWND hwnd, std::u16string_view path) {
    // A null handle means the whole desktop; the file is written only when the capture succeeded.
    Bitmap shot = hwnd ? CaptureWindow(hwnd) : CaptureDesktop();
    return !shot.IsNull() && shot.SavePng(path);
}

}  // namespace plat
