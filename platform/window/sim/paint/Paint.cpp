/*
 * Serialises drawing on each simulated window's surface through a recursive timed mutex per
 * window, kept in a map under the file-wide g_lock. PaintDC and ClientDC each own a PaintHold,
 * which takes that lock with no time limit for as long as the DC lives, so a screenshot reading
 * the surface waits for the drawing to end. AnimateWindow shows or hides the window at once and
 * only counts its calls per window, and AnimationCount reports that count. Entries of destroyed
 * windows are pruned when a window with no entry yet first takes its lock.
 */
#include "platform/window/Paint.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/sim/paint/SurfaceLock.h"

#include <chrono>
#include <map>
#include <mutex>

namespace plat {

namespace {

std::mutex g_lock;
std::map<HWND, std::shared_ptr<std::recursive_timed_mutex>>& SurfaceMutexes() {
    static std::map<HWND, std::shared_ptr<std::recursive_timed_mutex>> m;
    return m;
}
std::map<HWND, int>& Animations() {
    static std::map<HWND, int> a;
    return a;
}

// Handles are never reused, so what is kept of gone windows can be dropped at
// leisure: whenever a new window first locks its surface.
void PruneLocked() {
    auto& a = Animations();
    for (auto it = a.begin(); it != a.end();) it = IsWindow(it->first) ? std::next(it) : a.erase(it);
    // A holder keeps its own share of a gone window's lock.
    auto& m = SurfaceMutexes();
    for (auto it = m.begin(); it != m.end();) it = IsWindow(it->first) ? std::next(it) : m.erase(it);
}

}  // namespace

SurfaceLock::SurfaceLock(HWND hwnd, int maxWaitMs) {
    {
        std::lock_guard<std::mutex> l(g_lock);
        // Pruning runs only for a handle with no entry yet, so it does not run on every lock.
        if (!SurfaceMutexes().count(hwnd)) PruneLocked();
        std::shared_ptr<std::recursive_timed_mutex>& m = SurfaceMutexes()[hwnd];
        if (!m) m = std::make_shared<std::recursive_timed_mutex>();
        // The lock keeps its own shared_ptr, so the mutex outlives a prune that erases its map
        // entry while it is held.
        m_mutex = m;
    }
    // A negative wait blocks until the mutex is free; otherwise try_lock_for is used, and on a
    // timeout m_held simply owns nothing.
    if (maxWaitMs < 0)
        m_held = std::unique_lock<std::recursive_timed_mutex>(*m_mutex);
    else
        m_held = std::unique_lock<std::recursive_timed_mutex>(
            *m_mutex, std::chrono::milliseconds(maxWaitMs));
}

struct PaintHold {
    explicit PaintHold(HWND hwnd) : lock(hwnd) {}
    SurfaceLock lock;
};

// The surface lock is taken here with no time limit and stays held until the PaintDC is destroyed.
PaintDC::PaintDC(HWND hwnd) : m_hwnd(hwnd), m_painting(std::make_unique<PaintHold>(hwnd)) {
    BeginPaint(hwnd, m_ps);
    Bitmap surface = GetWindowSurface(hwnd);
    if (surface.IsNull()) return;
    m_canvas = std::make_unique<Canvas>(surface);
    // Drawing is clipped to the area that BeginPaint reported as needing paint.
    m_canvas->IntersectClipRect(m_ps.rcPaint);
}

PaintDC::~PaintDC() {
    // The canvas is released before EndPaint; the surface lock is released only afterwards, when
    // the members are destroyed.
    m_canvas.reset();
    EndPaint(m_hwnd, m_ps);
}

ClientDC::ClientDC(HWND hwnd) : m_drawing(std::make_unique<PaintHold>(hwnd)) {
    Bitmap surface = GetWindowSurface(hwnd);
    if (!surface.IsNull()) m_canvas = std::make_unique<Canvas>(surface);
}

ClientDC::~ClientDC() { m_canvas.reset(); }

bool AnimateWindow(HWND hwnd, uint32_t, uint32_t flags) {
    if (!IsWindow(hwnd)) return false;
    {
        std::lock_guard<std::mutex> l(g_lock);
        // Only the number of calls is recorded; the duration argument is ignored.
        ++Animations()[hwnd];
    }
    ShowWindow(hwnd, (flags & AW_HIDE) ? SW_HIDE : SW_SHOWNA);
    if (!(flags & AW_HIDE)) UpdateWindow(hwnd);
    return true;
}

int AnimationCount(HWND hwnd) {
    std::lock_guard<std::mutex> l(g_lock);
    auto it = Animations().find(hwnd);
    return it == Animations().end() ? 0 : it->second;
}

}  // namespace plat
