// Message queues, sent and posted messages, timers and the desktop clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "platform/Error.h"
#include "platform/window/sim/DesktopState.h"

namespace plat {

namespace {

// Takes the desktop lock; sends, dispatches and idle hooks run with it released.
std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(Desk().lock); }

// --- Clock -----------------------------------------------------------------------------

std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualNow{0};
// A lock separate from the desktop lock, so the hook can be read and replaced without holding the
// desktop lock.
std::mutex g_hookLock;
IdleHook g_idleHook;

// Milliseconds since the first call in the process, from the steady clock; the first call returns
// 0.
uint64_t RealNow() {
    static const auto start = std::chrono::steady_clock::now();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
}

// Unregisters the thread's queue when the thread ends: sends waiting on it
// are answered with 0, posts to it fail from then on.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    // Runs when the thread ends. Pending sends are marked done but not answered, so SendLocked
    // returns false for them. The map entry is erased only if it still points to this queue.
    ~QueueHolder() {
        if (!queue) return;
        auto l = Lock();
        DesktopState& d = Desk();
        queue->alive = false;
        for (const auto& s : queue->sent) {
            s->done = true;
            if (s->sender) s->sender->wake.notify_all();
        }
        queue->sent.clear();
        auto it = d.queues.find(queue->threadId);
        if (it != d.queues.end() && it->second == queue) d.queues.erase(it);
    }
};
thread_local QueueHolder t_queue;

// A range of 0 to 0 accepts every message; otherwise both bounds are inclusive.
bool InFilter(const MSG& m, HWND filter, UINT minMessage, UINT maxMessage) {
    if (filter && m.hwnd != filter) return false;
    if (minMessage == 0 && maxMessage == 0) return true;
    return m.message >= minMessage && m.message <= maxMessage;
}

// Reads the desktop cursor, so the caller must hold the lock.
MSG MakeMsg(HWND h, UINT message, WPARAM w, LPARAM l) {
    MSG m;
    m.hwnd = h;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    m.time = ClockNow();
    m.pt = Desk().cursor;
    return m;
}

// Handles the messages other threads sent to this one; returns with the lock held.
bool HandleSentLocked(std::unique_lock<std::mutex>& l, ThreadQueue& q) {
    bool any = false;
    while (!q.sent.empty()) {
        std::shared_ptr<SentMessage> s = q.sent.front();
        q.sent.pop_front();
        any = true;
        l.unlock();
        LRESULT r = CallWindow(s->hwnd, s->message, s->wParam, s->lParam, false);
        l.lock();
        s->result = r;
        s->answered = true;
        s->done = true;
        if (s->sender) s->sender->wake.notify_all();
    }
    return any;
}

// The next message of the queue in the system's order: posted messages, then
// quit, then paint, then timers. `remove` takes it out.
bool NextLocked(DesktopState& d, ThreadQueue& q, MSG& msg, HWND filter, UINT minMessage,
                UINT maxMessage, bool remove) {
    // Posted messages go first, in FIFO order, skipping those outside the filter.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!InFilter(*it, filter, minMessage, maxMessage)) continue;
        msg = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    // Quit is not checked against the filter, and it is reported only once no posted message
    // matches.
    if (q.quitPosted) {
        msg = MakeMsg(nullptr, WM_QUIT, WPARAM(q.quitCode), 0);
        if (remove) q.quitPosted = false;
        return true;
    }
    // Paint goes to the first invalid, visible window of this thread in map order. It is never
    // removed here; it repeats until BeginPaint or ValidateRect clears the pending area.
    for (auto& [h, w] : d.windows) {
        if (!w.invalid || w.threadId != q.threadId || w.destroying) continue;
        MSG m = MakeMsg(h, WM_PAINT, 0, 0);
        if (!InFilter(m, filter, minMessage, maxMessage) || !VisibleLocked(d, w)) continue;
        msg = m;
        return true;
    }
    // Of the due timers, the one with the earliest due time wins.
    uint64_t now = ClockNow();
    TimerData* best = nullptr;
    for (auto& t : d.timers) {
        if (t.threadId != q.threadId || t.due > now) continue;
        MSG m = MakeMsg(t.hwnd, WM_TIMER, t.id, 0);
        if (!InFilter(m, filter, minMessage, maxMessage)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    if (best) {
        msg = MakeMsg(best->hwnd, WM_TIMER, best->id, 0);
        // Reschedules from now, not from the old due time, so missed periods collapse into one
        // WM_TIMER. Peeking leaves the timer due.
        if (remove) best->due = now + best->period;
        return true;
    }
    return false;
}

// The earliest due time of the thread's timers, or 0 when it has none.
uint64_t NextTimerDueLocked(DesktopState& d, uint32_t threadId, bool& any) {
    any = false;
    uint64_t due = 0;
    for (auto& t : d.timers)
        if (t.threadId == threadId && (!any || t.due < due)) {
            due = t.due;
            any = true;
        }
    return due;
}

// With the hand-driven clock: asks the idle hook. Lock released inside.
bool AskIdle(std::unique_lock<std::mutex>& l) {
    l.unlock();
    IdleHook hook;
    {
        std::lock_guard<std::mutex> g(g_hookLock);
        hook = g_idleHook;
    }
    bool goOn = hook ? hook() : AdvanceToNextTimer();
    l.lock();
    return goOn;
}

// Blocks until the queue may have something or `deadline` (real clock) passes.
void WaitLocked(std::unique_lock<std::mutex>& l, DesktopState& d, ThreadQueue& q,
                uint64_t deadlineReal, bool hasDeadline) {
    // The hand-driven clock does not move while we wait: its timers cannot fall due.
    bool any = false;
    uint64_t due = 0;
    // In real mode, timer due times come from RealNow, so they compare directly with the deadline
    // and with now.
    if (!g_manual.load()) due = NextTimerDueLocked(d, q.threadId, any);
    uint64_t until = 0;
    bool bounded = false;
    if (any) {
        until = due;
        bounded = true;
    }
    if (hasDeadline && (!bounded || deadlineReal < until)) {
        until = deadlineReal;
        bounded = true;
    }
    // Nothing bounds the wait, so it waits for a notify. Callers loop, so spurious wakeups only
    // cause a recheck.
    if (!bounded) {
        q.wake.wait(l);
        return;
    }
    uint64_t now = RealNow();
    // An overdue bound skips the wait altogether.
    if (until > now) q.wake.wait_for(l, std::chrono::milliseconds(until - now));
}

}  // namespace

// Caller holds the lock. Creates the thread's queue lazily and registers it again whenever its map
// entry is missing.
ThreadQueue& OwnQueue() {
    if (!t_queue.queue) {
        t_queue.queue = std::make_shared<ThreadQueue>();
        t_queue.queue->threadId = ThisThread();
        Desk().queues[ThisThread()] = t_queue.queue;
    } else if (!Desk().queues.count(ThisThread())) {
        Desk().queues[ThisThread()] = t_queue.queue;  // after ResetDesktop
    }
    return *t_queue.queue;
}

// Caller holds the lock; woken waiters recompute their bounds and recheck their queues.
void WakeAllQueues(DesktopState& d) {
    for (auto& [tid, q] : d.queues) q->wake.notify_all();
}

uint64_t ClockNow() { return g_manual.load() ? g_manualNow.load() : RealNow(); }

void SetManualClock(uint64_t startMs) {
    // The time is stored before the flag, so any reader that sees the manual flag gets this start
    // value.
    g_manualNow.store(startMs);
    g_manual.store(true);
    auto l = Lock();
    WakeAllQueues(Desk());
}

void SetRealClock() {
    g_manual.store(false);
    auto l = Lock();
    WakeAllQueues(Desk());
}

bool IsManualClock() { return g_manual.load(); }

// Does nothing under the real clock.
void AdvanceClock(uint64_t ms) {
    if (!g_manual.load()) return;
    g_manualNow.fetch_add(ms);
    auto l = Lock();
    WakeAllQueues(Desk());
}

void SetIdleHook(IdleHook hook) {
    std::lock_guard<std::mutex> g(g_hookLock);
    g_idleHook = std::move(hook);
}

// Looks only at the calling thread's timers and never moves the clock backward. It returns true
// whenever a timer exists, even under the real clock, where it changes nothing.
bool AdvanceToNextTimer() {
    auto l = Lock();
    bool any;
    uint64_t due = NextTimerDueLocked(Desk(), ThisThread(), any);
    if (!any) return false;
    if (g_manual.load() && due > g_manualNow.load()) g_manualNow.store(due);
    return true;
}

// --- Sending and posting --------------------------------------------------------------

namespace {

// A send to a window: at once on its own thread, else through its thread's
// queue, waiting until the answer or, with a deadline (real time), until then.
// False when the window is gone, its thread has ended or the time ran out.
bool SendLocked(std::unique_lock<std::mutex>& l, HWND hwnd, UINT message, WPARAM wParam,
                LPARAM lParam, std::optional<uint64_t> deadline, LRESULT& result) {
    result = 0;
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    if (!w) {
        SetLastError(1400);
        return false;
    }
    // On its own thread the call is direct, and `l` is left unlocked on return.
    if (w->threadId == ThisThread()) {
        l.unlock();
        result = CallWindow(hwnd, message, wParam, lParam, false);
        return true;
    }
    auto it = d.queues.find(w->threadId);
    if (it == d.queues.end() || !it->second->alive) return false;
    std::shared_ptr<ThreadQueue> target = it->second;
    // The sender's queue has to exist, because the target answers by waking it.
    ThreadQueue& own = OwnQueue();
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->message = message;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = &own;
    target->sent.push_back(s);
    target->wake.notify_all();
    // Handling the sends that arrive while waiting keeps two threads that send to each other from
    // deadlocking.
    while (!s->done) {
        // Messages sent to us while we wait are handled, as the system does.
        if (HandleSentLocked(l, own)) continue;
        if (s->done) break;
        if (!deadline) {
            own.wake.wait(l);
            continue;
        }
        const uint64_t now = RealNow();
        if (now >= *deadline) {
            // The window still gets the message, as the system's does; its
            // answer goes nowhere.
            s->sender = nullptr;
            SetLastError(1460);  // the system's "timeout" error
            return false;
        }
        own.wake.wait_for(l, std::chrono::milliseconds(*deadline - now));
    }
    result = s->result;
    return s->answered;  // not when the window's thread ended first
}

}  // namespace

// Any failure yields a result of 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto l = Lock();
    LRESULT result = 0;
    SendLocked(l, hwnd, message, wParam, lParam, std::nullopt, result);
    return result;
}

bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                        LRESULT& result) {
    auto l = Lock();
    return SendLocked(l, hwnd, message, wParam, lParam, RealNow() + timeoutMs, result);
}

// Must be called without the lock. The window's own thread gets the call directly; any other
// thread gets a post, which does not wait. An unknown window (thread id 0) gets nothing.
void NotifyWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t tid = GetWindowThreadProcessId(hwnd, nullptr);
    if (!tid) return;
    if (tid == ThisThread())
        CallWindow(hwnd, message, wParam, lParam, false);
    else
        PostMessage(hwnd, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window posts a thread message to the caller.
    if (!hwnd) return PostThreadMessage(ThisThread(), message, wParam, lParam);
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    if (!w || w->destroying) {
        SetLastError(1400);
        return false;
    }
    auto it = d.queues.find(w->threadId);
    // A missing or ended thread queue fails without setting an error.
    if (it == d.queues.end() || !it->second->alive) return false;
    it->second->posted.push_back(MakeMsg(hwnd, message, wParam, lParam));
    it->second->wake.notify_all();
    return true;
}

bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto l = Lock();
    DesktopState& d = Desk();
    // Creates the caller's own queue so that a thread can post to itself before it ever reads
    // messages.
    if (threadId == ThisThread()) OwnQueue();
    auto it = d.queues.find(threadId);
    if (it == d.queues.end() || !it->second->alive) {
        SetLastError(1444);  // the system's "invalid thread identifier"
        return false;
    }
    it->second->posted.push_back(MakeMsg(nullptr, message, wParam, lParam));
    it->second->wake.notify_all();
    return true;
}

// A flag, not a queued message: calling it twice yields one WM_QUIT carrying the later code.
void PostQuitMessage(int exitCode) {
    auto l = Lock();
    ThreadQueue& q = OwnQueue();
    q.quitPosted = true;
    q.quitCode = exitCode;
    q.wake.notify_all();
}

// --- Receiving ---------------------------------------------------------------------------

bool GetMessage(MSG& msg, HWND filter, UINT minMessage, UINT maxMessage) {
    auto l = Lock();
    DesktopState& d = Desk();
    ThreadQueue& q = OwnQueue();
    for (;;) {
        HandleSentLocked(l, q);
        if (NextLocked(d, q, msg, filter, minMessage, maxMessage, true))
            return msg.message != WM_QUIT;
        // Handling sends releases the lock, so more may have arrived; they are handled before
        // waiting.
        if (!q.sent.empty()) continue;
        if (g_manual.load()) {
            if (!AskIdle(l)) {
                // Stopped by the idle hook: no message, and no WM_QUIT either.
                msg = MSG();
                return false;
            }
            continue;
        }
        WaitLocked(l, d, q, 0, false);
    }
}

// Never waits. Paint stays pending even with PM_REMOVE.
bool PeekMessage(MSG& msg, HWND filter, UINT minMessage, UINT maxMessage, UINT options) {
    auto l = Lock();
    ThreadQueue& q = OwnQueue();
    HandleSentLocked(l, q);
    return NextLocked(Desk(), q, msg, filter, minMessage, maxMessage, options & PM_REMOVE);
}

bool TranslateMessage(const MSG&) { return false; }

// Thread messages, which have no window, are not delivered and return 0. The last argument is true
// for everything except WM_PAINT.
LRESULT DispatchMessage(const MSG& msg) {
    if (!msg.hwnd) return 0;
    return CallWindow(msg.hwnd, msg.message, msg.wParam, msg.lParam, msg.message != WM_PAINT);
}

bool WaitMessage(uint32_t timeoutMs) {
    auto l = Lock();
    DesktopState& d = Desk();
    ThreadQueue& q = OwnQueue();
    // 0xFFFFFFFF means no timeout. A timeout of 0 puts the deadline at now, so the first empty
    // check returns false.
    uint64_t deadline = RealNow() + (timeoutMs == 0xFFFFFFFF ? 0 : timeoutMs);
    bool idleAsked = false;
    for (;;) {
        HandleSentLocked(l, q);
        MSG m;
        if (NextLocked(d, q, m, nullptr, 0, 0, false)) return true;
        if (!q.sent.empty()) continue;
        // The idle hook is asked only once per call; a second empty round returns false.
        if (g_manual.load() && timeoutMs == 0xFFFFFFFF) {
            // The clock stands still: only the idle hook can bring something.
            if (idleAsked || !AskIdle(l)) return false;
            idleAsked = true;
            continue;
        }
        if (timeoutMs != 0xFFFFFFFF && RealNow() >= deadline) return false;
        WaitLocked(l, d, q, deadline, timeoutMs != 0xFFFFFFFF);
    }
}

// --- Timers ------------------------------------------------------------------------------

uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs) {
    auto l = Lock();
    DesktopState& d = Desk();
    OwnQueue();
    // The period is at least 10 ms: an elapse of 0 becomes 10.
    uint32_t period = std::max<uint32_t>(elapseMs, 10);  // the system's minimum
    if (hwnd) {
        WindowData* w = d.Find(hwnd);
        if (!w || w->threadId != ThisThread()) {
            SetLastError(1400);
            return 0;
        }
        // A window timer must belong to the caller's thread. Reusing a window's id resets its
        // period and due time instead of adding a second timer.
        for (auto& t : d.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.period = period;
                t.due = ClockNow() + period;
                return id ? id : 1;
            }
    } else {
        // Thread timers ignore the id passed in and take the next number from the counter.
        id = d.nextThreadTimer++;
    }
    TimerData t;
    t.hwnd = hwnd;
    t.id = id;
    t.threadId = ThisThread();
    t.period = period;
    t.due = ClockNow() + period;
    d.timers.push_back(t);
    d.queues[ThisThread()]->wake.notify_all();
    // An id of 0 is reported as 1.
    return id ? id : 1;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
    auto l = Lock();
    DesktopState& d = Desk();
    auto before = d.timers.size();
    std::erase_if(d.timers, [&](const TimerData& t) {
        // A thread timer is removed only by its own thread.
        return t.hwnd == hwnd && t.id == id && (hwnd || t.threadId == ThisThread());
    });
    return d.timers.size() != before;
}

// Caller holds the lock; drops every timer of the window.
void ForgetWindowTimersLocked(DesktopState& d, HWND h) {
    std::erase_if(d.timers, [h](const TimerData& t) { return t.hwnd == h; });
}

}  // namespace plat
