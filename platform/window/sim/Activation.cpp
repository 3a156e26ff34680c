// The foreground, activation and the keyboard focus, by the system's rules:
// - Each thread has its own active window and focus; threads whose input is
//   attached share them. The keys go to the focus of the foreground window's
//   thread.
// - With the foreground lock on, a thread takes the foreground only when its
//   process owns the foreground window, its input is attached to the
//   foreground thread's, its process received the user's last input (a click
//   on one of its windows, a hot key delivered to it), there is no foreground
//   window, or the user has left the keys alone for the lock's time-out.
//   Otherwise the window's task-bar button flashes, the window stays behind
//   the foreground window and the user keeps typing where they were.
// - A window that becomes active gives the focus back to the control that had
//   it when the window last lost it; when the active window is hidden,
//   minimised or closed, the next top-level window in the z-order (its owner
//   first) becomes active.
#include <algorithm>
#include <atomic>

#include "platform/Error.h"
#include "platform/Sync.h"
#include "platform/window/Clock.h"
#include "platform/window/sim/DesktopState.h"

namespace plat {

namespace {

std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(Desk().lock); }

// Kept outside the lock: the scan asks for it every second and must stay cheap.
std::atomic<HWND> g_foreground{nullptr};
std::atomic<uint64_t> g_foregroundQueries{0};

constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1;

HWND RootLocked(DesktopState& d, HWND h) {
    WindowData* w = d.Find(h);
    while (w && w->parent != d.root) w = d.Find(w->parent);
    return w ? w->handle : nullptr;
}

bool WithinLocked(DesktopState& d, HWND h, HWND top) {
    for (WindowData* w = d.Find(h); w; w = d.Find(w->parent)) {
        if (w->handle == top) return true;
        if (w->parent == d.root) break;
    }
    return false;
}

// The threads whose input is attached to the thread's, the thread included.
std::vector<uint32_t> GroupLocked(DesktopState& d, uint32_t thread) {
    std::vector<uint32_t> group{thread};
    for (size_t i = 0; i < group.size(); ++i)
        for (const auto& [a, b] : d.attached) {
            uint32_t other = a == group[i] ? b : b == group[i] ? a : 0;
            if (other && std::find(group.begin(), group.end(), other) == group.end())
                group.push_back(other);
        }
    return group;
}

bool SameGroupLocked(DesktopState& d, uint32_t a, uint32_t b) {
    if (a == b) return true;
    const auto group = GroupLocked(d, a);
    return std::find(group.begin(), group.end(), b) != group.end();
}

void SetGroupLocked(DesktopState& d, uint32_t thread, ThreadInput input) {
    for (uint32_t t : GroupLocked(d, thread)) d.inputs[t] = input;
}

ThreadInput InputOfLocked(DesktopState& d, uint32_t thread) {
    auto it = d.inputs.find(thread);
    return it == d.inputs.end() ? ThreadInput{} : it->second;
}

uint32_t ProcessOfThreadLocked(DesktopState& d, uint32_t thread) {
    auto it = d.threadProcess.find(thread);
    return it == d.threadProcess.end() ? CurrentProcessId() : it->second;
}

bool ActivatableLocked(DesktopState& d, const WindowData& w) {
    return (w.style & WS_VISIBLE) && !(w.style & (WS_MINIMIZE | WS_DISABLED | WS_CHILD)) &&
           !w.destroying && w.parent == d.root;
}

// The control to give the focus to when the window becomes active.
HWND FocusOnActivationLocked(DesktopState& d, WindowData& top, HWND current) {
    if (current && WithinLocked(d, current, top.handle)) return current;
    if (top.style & WS_MINIMIZE) return nullptr;
    if (WindowData* last = d.Find(top.lastFocus);
        last && WithinLocked(d, last->handle, top.handle) && VisibleLocked(d, *last) &&
        !(last->style & WS_DISABLED))
        return last->handle;
    return top.handle;
}

bool MayTakeForegroundLocked(DesktopState& d, uint32_t thread) {
    if (!d.foregroundLock) return true;
    WindowData* fg = d.Find(g_foreground.load());
    if (!fg) return true;
    if (SameGroupLocked(d, thread, fg->threadId)) return true;
    const uint32_t process = ProcessOfThreadLocked(d, thread);
    if (process == fg->processId) return true;
    if (d.userInput && d.lastInputProcess == process) return true;
    return ClockNow() - d.lastInputTime >= d.foregroundLockTimeout;
}

// Makes `top` the foreground and active window of its thread (and of those
// attached to it), with the focus inside it; the windows and threads losing
// activation and focus are told so (in `notes`, to be sent without the lock).
void ActivateLocked(DesktopState& d, HWND top, InputNotes& notes) {
    WindowData& tw = *d.Find(top);
    const HWND old = g_foreground.load();
    UnlinkLocked(d, tw);
    LinkAfterLocked(d, tw, HWND_TOP);
    tw.flashing = false;
    g_foreground.store(top);
    const uint32_t thread = tw.threadId;
    const ThreadInput mine = InputOfLocked(d, thread);
    auto deactivate = [&](HWND h, const ThreadInput& of) {
        WindowData* w = d.Find(h);
        if (!w) return;
        if (of.focus && WithinLocked(d, of.focus, h)) w->lastFocus = of.focus;
        notes.push_back({h, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top)});
    };
    if (WindowData* ow = d.Find(old); ow && old != top) {
        const ThreadInput theirs = InputOfLocked(d, ow->threadId);
        deactivate(old, theirs);
        if (!SameGroupLocked(d, thread, ow->threadId)) {
            if (theirs.focus) notes.push_back({theirs.focus, WM_KILLFOCUS, 0, 0});
            SetGroupLocked(d, ow->threadId, {});
        }
    }
    if (mine.active && mine.active != top && mine.active != old) deactivate(mine.active, mine);
    const HWND focus = FocusOnActivationLocked(d, tw, mine.focus);
    SetGroupLocked(d, thread, {top, focus});
    if (old != top)
        notes.push_back({top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old)});
    if (focus != mine.focus) {
        if (mine.focus)
            notes.push_back({mine.focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(focus), 0});
        if (focus) notes.push_back({focus, WM_SETFOCUS, reinterpret_cast<WPARAM>(mine.focus), 0});
    }
}

}  // namespace

void SendInputNotes(const InputNotes& notes) {
    for (const InputNote& n : notes) {
        if (n.message == WM_SETFOCUS) {
            // A window told of its activation may have moved the focus on.
            auto l = Lock();
            DesktopState& d = Desk();
            WindowData* w = d.Find(n.hwnd);
            if (!w || InputOfLocked(d, w->threadId).focus != n.hwnd) continue;
        }
        NotifyWindow(n.hwnd, n.message, n.wParam, n.lParam);
    }
}

void SetForegroundRaw(HWND h) { g_foreground.store(h); }

void ForgetWindowInputLocked(DesktopState& d, HWND h) {
    if (g_foreground.load() == h) g_foreground.store(nullptr);
    for (auto& [thread, input] : d.inputs) {
        if (input.active == h) input.active = nullptr;
        if (input.focus == h) input.focus = nullptr;
    }
    for (auto& [handle, w] : d.windows)
        if (w.lastFocus == h) w.lastFocus = nullptr;
}

void ResetActivationLocked(DesktopState& d) {
    d.inputs.clear();
    d.threadProcess.clear();
    d.foregroundLock = false;
    d.userInput = false;
    d.lastInputProcess = 0;
    d.lastInputTime = 0;
    g_foreground.store(nullptr);
}

void NoteThreadProcessLocked(DesktopState& d, uint32_t thread, uint32_t process) {
    d.threadProcess.emplace(thread, process);
}

void ActivateOtherLocked(DesktopState& d, HWND going, InputNotes& notes) {
    WindowData* w = d.Find(going);
    if (!w || w->parent != d.root) return;
    const uint32_t thread = w->threadId;
    const ThreadInput input = InputOfLocked(d, thread);
    if (g_foreground.load() != going) {
        // Active in a thread that is not in front: the thread has none now.
        if (input.active == going) {
            if (input.focus && WithinLocked(d, input.focus, going)) w->lastFocus = input.focus;
            notes.push_back({going, WM_ACTIVATE, WA_INACTIVE, 0});
            SetGroupLocked(d, thread, {});
        }
        return;
    }
    HWND next = nullptr;
    if (WindowData* owner = d.Find(w->owner); owner && ActivatableLocked(d, *owner))
        next = owner->handle;
    for (HWND c = w->next; !next && c; c = d.Find(c)->next)
        if (ActivatableLocked(d, *d.Find(c))) next = c;
    if (next) {
        ActivateLocked(d, next, notes);
        return;
    }
    if (input.focus && WithinLocked(d, input.focus, going)) w->lastFocus = input.focus;
    notes.push_back({going, WM_ACTIVATE, WA_INACTIVE, 0});
    if (input.focus) notes.push_back({input.focus, WM_KILLFOCUS, 0, 0});
    SetGroupLocked(d, thread, {});
    g_foreground.store(nullptr);
}

void RefocusLocked(DesktopState& d, HWND restored, InputNotes& notes) {
    if (g_foreground.load() == restored && d.Find(restored)) ActivateLocked(d, restored, notes);
}

// --- Foreground and activation ---------------------------------------------------------

HWND GetForegroundWindow() {
    g_foregroundQueries.fetch_add(1, std::memory_order_relaxed);
    return g_foreground.load(std::memory_order_acquire);
}

uint64_t ForegroundQueryCount() { return g_foregroundQueries.load(); }

bool SetForegroundWindow(HWND hwnd) {
    InputNotes notes;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        const HWND top = RootLocked(d, hwnd);
        if (!top) {
            SetLastError(1400);
            return false;
        }
        if (g_foreground.load() == top) return true;
        if (!MayTakeForegroundLocked(d, ThisThread())) {
            WindowData& w = *d.Find(top);
            w.flashing = true;
            // Shown behind the window the user works in, not over it.
            WindowData* fg = d.Find(g_foreground.load());
            if (fg && fg->handle != top) {
                bool above = false;
                for (HWND c = w.next; c && !above; c = d.Find(c)->next) above = c == fg->handle;
                if (above && !(w.exStyle & WS_EX_TOPMOST)) {
                    UnlinkLocked(d, w);
                    LinkAfterLocked(d, w, fg->handle);
                }
            }
            return false;
        }
        ActivateLocked(d, top, notes);
    }
    SendInputNotes(notes);
    return true;
}

bool ActivateByUser(HWND hwnd) {
    InputNotes notes;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        const HWND top = RootLocked(d, hwnd);
        if (!top) return false;
        WindowData& w = *d.Find(top);
        d.userInput = true;
        d.lastInputProcess = w.processId;
        d.lastInputTime = ClockNow();
        if (g_foreground.load() != top) ActivateLocked(d, top, notes);
    }
    SendInputNotes(notes);
    return true;
}

void NoteUserInput(HWND target) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(target);
    d.userInput = true;
    d.lastInputProcess = w ? w->processId : 0;
    d.lastInputTime = ClockNow();
}

bool IsWindowFlashing(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w && w->flashing;
}

bool AttachThreadInput(uint32_t attachThread, uint32_t toThread, bool attach) {
    if (attachThread == toThread || !attachThread || !toThread) return false;
    auto l = Lock();
    DesktopState& d = Desk();
    if (attach) {
        // The joined threads share the state of the one in front (or else of
        // the thread attached to).
        WindowData* fg = d.Find(g_foreground.load());
        const uint32_t lead = fg && SameGroupLocked(d, attachThread, fg->threadId) ? attachThread
                                                                                   : toThread;
        const ThreadInput shared = InputOfLocked(d, lead);
        d.attached.insert({attachThread, toThread});
        SetGroupLocked(d, attachThread, shared);
        return true;
    }
    if (!d.attached.erase({attachThread, toThread})) return false;
    // Apart again, each thread keeps only what is its own group's.
    for (uint32_t t : {attachThread, toThread}) {
        ThreadInput& s = d.inputs[t];
        WindowData* a = d.Find(s.active);
        if (a && !SameGroupLocked(d, t, a->threadId)) s.active = nullptr;
        WindowData* f = d.Find(s.focus);
        if (f && !SameGroupLocked(d, t, f->threadId)) s.focus = nullptr;
    }
    return true;
}

void SetForegroundLock(bool on) {
    auto l = Lock();
    Desk().foregroundLock = on;
}

HWND GetActiveWindow() {
    auto l = Lock();
    return InputOfLocked(Desk(), ThisThread()).active;
}

HWND GetFocus() {
    auto l = Lock();
    return InputOfLocked(Desk(), ThisThread()).focus;
}

HWND GetInputFocus() {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* fg = d.Find(g_foreground.load());
    if (!fg) return nullptr;
    HWND focus = InputOfLocked(d, fg->threadId).focus;
    return d.Find(focus) ? focus : fg->handle;
}

HWND SetFocus(HWND hwnd) {
    InputNotes notes;
    HWND old;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        const uint32_t thread = ThisThread();
        WindowData* w = nullptr;
        if (hwnd) {
            w = d.Find(hwnd);
            if (!w) return nullptr;
            // Only a window of the thread's own input.
            if (!SameGroupLocked(d, thread, w->threadId)) {
                SetLastError(kErrorAccessDenied);
                return nullptr;
            }
        }
        ThreadInput input = InputOfLocked(d, thread);
        old = input.focus;
        if (old == hwnd) return old;
        if (w) {
            // The focus in another top-level window activates that window.
            const HWND top = RootLocked(d, hwnd);
            if (input.active != top && (d.Find(top)->style & WS_VISIBLE)) {
                WindowData* fg = d.Find(g_foreground.load());
                if (fg && SameGroupLocked(d, thread, fg->threadId)) {
                    ActivateLocked(d, top, notes);
                } else {
                    if (WindowData* a = d.Find(input.active)) {
                        if (old && WithinLocked(d, old, a->handle)) a->lastFocus = old;
                        notes.push_back(
                            {a->handle, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top)});
                    }
                    notes.push_back(
                        {top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(input.active)});
                    input.active = top;
                }
                // Activation may have put the focus somewhere already.
                const HWND now = InputOfLocked(d, thread).focus;
                if (now != old) {
                    std::erase_if(notes, [&](const InputNote& n) {
                        return n.message == WM_SETFOCUS || n.message == WM_KILLFOCUS;
                    });
                    input.active = InputOfLocked(d, thread).active;
                }
            }
        }
        input.focus = hwnd;
        SetGroupLocked(d, thread, input);
    }
    if (old) notes.push_back({old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0});
    if (hwnd) notes.push_back({hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0});
    SendInputNotes(notes);
    return old;
}

}  // namespace plat
