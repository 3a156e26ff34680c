// Input state (capture, cursor), hot keys, the screen, painting requests, and
// the reset between tests. The foreground, activation and focus are in
// Activation.cpp.
#include <algorithm>
#include <atomic>

#include "platform/Error.h"
#include "platform/window/sim/DesktopState.h"

namespace plat {

namespace {

// Takes the desktop lock; the functions below that send or notify release it first, because those
// calls take it again.
std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(Desk().lock); }

// Error reported when a key combination or a window-and-id pair is already registered.
constexpr uint32_t kErrorHotKeyRegistered = 1409;

// The deepest visible child of `w` under the screen point, or `w` itself.
HWND ChildFromPointLocked(DesktopState& d, WindowData& w, POINT pt) {
    // Must be called with the lock held. Children are tried in sibling order from firstChild, so
    // on overlap the earlier sibling wins. Recursion descends to the deepest match.
    for (HWND c = w.firstChild; c; c = d.Find(c)->next) {
        WindowData& cw = *d.Find(c);
        if (!(cw.style & WS_VISIBLE) || (cw.style & WS_DISABLED) || cw.destroying) continue;
        RECT r = ScreenRectLocked(d, cw);
        if (!PtInRect(r, pt.x, pt.y)) continue;
        // The region is tested in coordinates relative to the child's screen rectangle.
        if (cw.region && !cw.region->Contains(pt.x - r.left, pt.y - r.top)) continue;
        return ChildFromPointLocked(d, cw, pt);
    }
    return w.handle;
}

}  // namespace

// --- Capture and cursor ----------------------------------------------------------------

HWND GetCapture() {
    auto l = Lock();
    return Desk().capture;
}

// An unknown window leaves the capture unchanged and returns null.
HWND SetCapture(HWND hwnd) {
    HWND old;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        if (!d.Find(hwnd)) return nullptr;
        old = d.capture;
        d.capture = hwnd;
    }
    // Sent after unlocking, because NotifyWindow may call the window procedure or post, and both
    // take the lock. The previous holder learns the new one through lParam. Re-setting the same
    // window notifies nobody.
    if (old && old != hwnd) NotifyWindow(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

// Always returns true, even when nothing held the capture; a notice is sent only when something
// did.
bool ReleaseCapture() {
    HWND old;
    {
        auto l = Lock();
        old = Desk().capture;
        Desk().capture = nullptr;
    }
    if (old) NotifyWindow(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool GetCursorPos(POINT& pt) {
    auto l = Lock();
    pt = Desk().cursor;
    return true;
}

bool SetCursorPos(int x, int y) {
    auto l = Lock();
    DesktopState& d = Desk();
    // Clamps into the screen: on 1920x1080, (2500, -5) becomes (1919, 0). A zero-sized screen pins
    // the cursor to (0, 0).
    d.cursor = {std::clamp(x, 0, std::max(0, d.screen.cx - 1)),
                std::clamp(y, 0, std::max(0, d.screen.cy - 1))};
    return true;
}

void SetArrowCursor() {}

// Only the root's direct children are scanned, in sibling order. Their rect is used as screen
// coordinates directly, while children go through ScreenRectLocked. Disabled top-level windows are
// not skipped, unlike children. Returns null when nothing matches.
HWND WindowFromPoint(POINT pt) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData& root = *d.Find(d.root);
    for (HWND c = root.firstChild; c; c = d.Find(c)->next) {
        WindowData& w = *d.Find(c);
        // A minimised window is only its task-bar button.
        if (!(w.style & WS_VISIBLE) || (w.style & WS_MINIMIZE) || w.destroying) continue;
        RECT r = w.rect;
        if (!PtInRect(r, pt.x, pt.y)) continue;
        if (w.region && !w.region->Contains(pt.x - r.left, pt.y - r.top)) continue;
        return ChildFromPointLocked(d, w, pt);
    }
    return nullptr;
}

// --- Hot keys ------------------------------------------------------------------------------

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
    auto l = Lock();
    DesktopState& d = Desk();
    // A null window is accepted and registers a hot key with no window.
    if (hwnd && !d.Find(hwnd)) {
        SetLastError(1400);
        return false;
    }
    for (const auto& k : d.hotKeys)
        if ((k.modifiers == modifiers && k.vk == virtualKey) || (k.hwnd == hwnd && k.id == id)) {
            SetLastError(kErrorHotKeyRegistered);
            return false;
        }
    d.hotKeys.push_back({hwnd, id, modifiers, virtualKey});
    return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
    auto l = Lock();
    DesktopState& d = Desk();
    auto before = d.hotKeys.size();
    std::erase_if(d.hotKeys, [&](const HotKeyData& k) { return k.hwnd == hwnd && k.id == id; });
    // True only when an entry was actually removed.
    return d.hotKeys.size() != before;
}

// The first registration with matching modifiers and key wins. A key registered with a null window
// yields no target, so this returns false for it.
bool PressHotKey(UINT modifiers, UINT virtualKey) {
    HWND target = nullptr;
    int id = 0;
    {
        auto l = Lock();
        for (const auto& k : Desk().hotKeys)
            if (k.modifiers == modifiers && k.vk == virtualKey) {
                target = k.hwnd;
                id = k.id;
                break;
            }
    }
    // The lock was released before this point, because NoteUserInput and PostMessage may take it.
    if (!target) return false;
    // The user's input, delivered to the window's process.
    NoteUserInput(target);
    // wParam carries the registration id; lParam packs the modifiers in its low half and the key
    // in its high half.
    return PostMessage(target, WM_HOTKEY, WPARAM(id), MAKELPARAM(int(modifiers), int(virtualKey)));
}

// --- Screen ----------------------------------------------------------------------------------

int GetSystemMetrics(int index) {
    auto l = Lock();
    if (index == SM_CXSCREEN) return Desk().screen.cx;
    if (index == SM_CYSCREEN) return Desk().screen.cy;
    // The icon sizes of a screen at 96 dots per inch.
    if (index == SM_CXICON || index == SM_CYICON) return 32;
    if (index == SM_CXSMICON || index == SM_CYSMICON) return 16;
    // Any other index reports 0.
    return 0;
}

// Also resizes the root window. The work area and the cursor are left as they were.
void SetScreenSize(int cx, int cy) {
    auto l = Lock();
    DesktopState& d = Desk();
    d.screen = {cx, cy};
    d.Find(d.root)->rect = {0, 0, cx, cy};
}

bool GetWorkArea(RECT& rect) {
    auto l = Lock();
    rect = Desk().workArea;
    return true;
}

void SetWorkArea(const RECT& rect) {
    auto l = Lock();
    Desk().workArea = rect;
}

// --- Painting ----------------------------------------------------------------------------------

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    if (!w) return false;
    RECT in = ClientInsets(w->style);
    RECT client{0, 0, std::max(0, w->rect.Width() - in.left - in.right),
                std::max(0, w->rect.Height() - in.top - in.bottom)};
    RECT r = client;
    if (rect) IntersectRect(r, *rect, client);
    // Counted before the empty check, so a request clipped to nothing still counts.
    ++w->invalidateCount;
    if (IsRectEmpty(r)) return true;
    // Pending areas accumulate as their bounding union until painting clears them.
    w->invalidRect = w->invalid ? UnionRect(w->invalidRect, r) : r;
    w->invalid = true;
    w->erase = w->erase || erase;
    auto it = d.queues.find(w->threadId);
    // Wakes the owning thread so that a waiting GetMessage notices the WM_PAINT now pending.
    if (it != d.queues.end()) it->second->wake.notify_all();
    return true;
}

// Ignores the rectangle and clears the whole pending area.
bool ValidateRect(HWND hwnd, const RECT*) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return false;
    w->invalid = false;
    w->erase = false;
    return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w || !w->invalid) return false;
    if (rect) *rect = w->invalidRect;
    return true;
}

// Sends WM_PAINT only when an area is pending and the window is visible. Send happens after
// unlocking, because SendMessage locks.
bool UpdateWindow(HWND hwnd) {
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return false;
        if (!w->invalid || !VisibleLocked(Desk(), *w)) return true;
    }
    SendMessage(hwnd, WM_PAINT, 0, 0);
    return true;
}

// Takes and clears the pending area, which stops the queue from producing WM_PAINT for this
// window. An unknown window returns null and leaves `ps` untouched.
void* BeginPaint(HWND hwnd, PAINTSTRUCT& ps) {
    bool erase;
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return nullptr;
        ps.rcPaint = w->invalid ? w->invalidRect : RECT{};
        erase = ps.erase = w->erase;
        w->invalid = false;
        w->erase = false;
        ++w->paintCount;
    }
    // Sent after unlocking. The caller's own ps.hdc is passed and returned as is; nothing here
    // sets it.
    if (erase) SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps.hdc), 0);
    return ps.hdc;
}

bool EndPaint(HWND, const PAINTSTRUCT&) { return true; }

int GetPaintCount(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w ? w->paintCount : 0;
}

int GetInvalidateCount(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w ? w->invalidateCount : 0;
}

// --- Reset ---------------------------------------------------------------------------------------

void ResetDesktop() {
    // Resets in two phases. The calling thread's top-level windows are destroyed normally, with
    // the lock released, because DestroyWindow sends messages. Other threads' windows are then
    // detached and dropped under the lock.
    std::vector<HWND> own, foreign;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        WindowData& root = *d.Find(d.root);
        for (HWND c = root.firstChild; c; c = d.Find(c)->next)
            (d.Find(c)->threadId == ThisThread() ? own : foreign).push_back(c);
    }
    for (HWND h : own) DestroyWindow(h);
    {
        // Windows of other threads go without messages: their threads may be gone.
        auto l = Lock();
        DesktopState& d = Desk();
        for (HWND h : foreign) {
            std::vector<HWND> stack{h};
            while (!stack.empty()) {
                HWND x = stack.back();
                stack.pop_back();
                WindowData* w = d.Find(x);
                if (!w) continue;
                // Pushes the children before the parent is detached, so the whole subtree is
                // visited.
                for (HWND c = w->firstChild; c; c = d.Find(c)->next) stack.push_back(c);
                if (w->object) {
                    // Leave the object to its owner, without a window.
                    w->object = nullptr;
                }
            }
        }
        // Anything left is dropped; the desktop window alone remains.
        HWND rootHandle = d.root;
        // Erases every window except the root, including any that were left over from the destroy
        // calls.
        for (auto it = d.windows.begin(); it != d.windows.end();)
            it = it->first == rootHandle ? std::next(it) : d.windows.erase(it);
        WindowData& root = *d.Find(rootHandle);
        root.firstChild = root.lastChild = nullptr;
        d.timers.clear();
        d.hotKeys.clear();
        d.attached.clear();
        d.capture = nullptr;
        ResetActivationLocked(d);
        d.cursor = {};
        // Restores the default 1920x1080 screen, with a work area 40 shorter at the bottom.
        d.screen = {1920, 1080};
        root.rect = {0, 0, 1920, 1080};
        d.workArea = {0, 0, 1920, 1040};
        d.factories.clear();
        // Queues stay registered so that live threads keep them; only posted messages and a
        // pending quit are dropped, and sent messages remain.
        for (auto& [tid, q] : d.queues) {
            q->posted.clear();
            q->quitPosted = false;
        }
    }
    SetIdleHook({});
    SetRealClock();
    ClearSimResources();
}

}  // namespace plat
