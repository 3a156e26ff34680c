// Queues, sends across threads, posts from workers, modal loops, timers on the
// hand-driven clock, hot keys, input state and painting requests.
#include <atomic>
#include <future>
#include <thread>

#include "support/DesktopTestSupport.h"
#include "platform/window/TestDesktop.h"
#include "platform/Error.h"
#include "platform/Sync.h"

using namespace plat;
using qntest::DesktopTest;
using qntest::ScriptedWindow;

namespace {

// Three private message ids above WM_USER. kStop is answered by WorkerWindowThread itself before
// any test handler runs, so a handler given to it never sees kStop.
constexpr UINT kAsk = WM_USER + 1, kCallBack = WM_USER + 2, kStop = WM_USER + 3;

// A thread with a window of its own that pumps until told to stop.
class WorkerWindowThread {
public:
    // The constructor blocks in f.get() until the new thread has created its window, so Hwnd() is
    // usable as soon as construction returns. The lambda holds `ready` by reference, which works
    // only because the constructor does not return before the value has been set.
    explicit WorkerWindowThread(ScriptedWindow::Handler handler) {
        std::promise<HWND> ready;
        auto f = ready.get_future();
        m_thread = std::thread([this, handler, &ready] {
            // The window lives on the worker thread's own stack, so it is created, pumped and
            // destroyed all on that thread.
            ScriptedWindow w([handler](UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
                // kStop posts WM_QUIT to the worker's own queue, which makes GetMessage return
                // false and ends the pump loop below.
                if (m == kStop) {
                    PostQuitMessage(0);
                    return true;
                }
                // With no handler, false leaves every other message to the default handling.
                return handler ? handler(m, wp, lp, r) : false;
            });
            // Stored before the handle is published through the promise, so ThreadId() already
            // holds the worker's id when the constructor returns.
            m_threadId = CurrentThreadId();
            ready.set_value(w.MakeTop(u"Worker"));
            MSG msg;
            while (GetMessage(msg)) DispatchMessage(msg);
        });
        m_hwnd = f.get();
    }
    // Stopping is asked for by a post rather than done directly, because the window belongs to the
    // worker thread; join then waits until its loop has ended and the window is gone.
    ~WorkerWindowThread() {
        PostMessage(m_hwnd, kStop);
        m_thread.join();
    }
    HWND Hwnd() const { return m_hwnd; }
    uint32_t ThreadId() const { return m_threadId; }

private:
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    // Atomic because the worker thread writes it while other threads read it.
    std::atomic<uint32_t> m_threadId{0};
};

}  // namespace

TEST_F(DesktopTest, SendToAnotherThreadRunsThereAndTheWaitingSenderStillHandlesSends) {
    ScriptedWindow mine([](UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m != kCallBack) return false;
        r = LRESULT(w) * 10;
        return true;
    });
    HWND me = mine.MakeTop(u"Mine");
    // Written on the worker thread and read here, hence atomic.
    std::atomic<uint32_t> ranOn{0};
    WorkerWindowThread worker([&](UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m != kAsk) return false;
        ranOn = CurrentThreadId();
        // Sending back to the first thread while it waits in its own send.
        r = SendMessage(me, kCallBack, w + 1) + 1;
        return true;
    });
    // Traced: the worker gets w = 4 and sends 5 back to `mine`, which answers 5 * 10 = 50. The
    // worker adds 1, giving 51. The callback was handled while this thread was still waiting
    // inside its own send.
    EXPECT_EQ(SendMessage(worker.Hwnd(), kAsk, 4), 51);
    EXPECT_EQ(ranOn.load(), worker.ThreadId());
    EXPECT_NE(ranOn.load(), CurrentThreadId());
    // Exactly one callback, and it arrived as a send, not a post.
    ASSERT_EQ(plat::CountMessages(mine, kCallBack), 1u);
    EXPECT_FALSE(mine.Last(kCallBack).posted);
}

TEST_F(DesktopTest, PostsFromManyWorkersArriveOnceEachInPerThreadOrder) {
    ScriptedWindow w;
    HWND h = w.MakeTop(u"Sink");
    // Four threads each post 200 messages, carrying their index in wParam and a running count in
    // lParam.
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([h, t] {
            for (int i = 0; i < kEach; ++i) PostMessage(h, kAsk, WPARAM(t), i);
        });
    for (auto& t : threads) t.join();
    // All threads have been joined, so every post is already queued before the pump.
    EXPECT_TRUE(PumpWaitingMessages());
    ASSERT_EQ(plat::CountMessages(w, kAsk), size_t(kThreads * kEach));
    // Starting at -1 means each thread's first message must carry lParam 0.
    std::vector<LPARAM> last(kThreads, -1);
    for (const auto& m : plat::Messages(w)) {
        if (m.message != kAsk) continue;
        EXPECT_TRUE(m.posted);
        // Each message must be exactly one past the previous one from the same thread, so any gap,
        // duplicate or reordering fails. How the threads interleave is not checked.
        EXPECT_EQ(m.lParam, last[m.wParam] + 1);
        last[m.wParam] = m.lParam;
    }
}

TEST_F(DesktopTest, ThreadMessagesQuitAndPostsToGoneWindows) {
    // A thread message has no window. It is queued ahead of the quit request that follows.
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), kAsk, 9, 8));
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, kAsk);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 9u);
    // WM_QUIT makes GetMessage return false, but msg is still filled in, with the exit code 3 in
    // wParam.
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);

    ScriptedWindow w;
    HWND h = w.MakeTop(u"Gone");
    // This post is queued before the window is destroyed, so it has to be dropped with the window.
    PostMessage(h, kAsk);
    w.DestroyWindow();
    EXPECT_FALSE(PostMessage(h, kAsk));
    EXPECT_FALSE(PeekMessage(msg));  // the queued one went with the window
    // A send to a destroyed window returns 0.
    EXPECT_EQ(SendMessage(h, kAsk), 0);
    // A thread id that does not exist makes the post fail.
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, kAsk));  // no such thread
}

TEST_F(DesktopTest, ModalLoopEndsWithItsResultAndWmQuitEndsItWithMinusOne) {
    ScriptedWindow w;
    w.SetHandler([&w](UINT m, WPARAM wp, LPARAM, LRESULT&) {
        // Returning false after EndModalLoop still lets the message go on to default handling. The
        // loop returns once this dispatch is over.
        if (m == kAsk) w.EndModalLoop(INT_PTR(wp));
        return false;
    });
    HWND h = w.MakeTop(u"Modal");
    // WM_USER + 9 is queued first, so it must be dispatched before kAsk ends the loop with 7.
    PostMessage(h, WM_USER + 9);
    PostMessage(h, kAsk, 7);
    EXPECT_EQ(w.RunModalLoop(), 7);
    EXPECT_EQ(plat::CountMessages(w, WM_USER + 9), 1u);
    EXPECT_FALSE(w.InModalLoop());

    // WM_QUIT ends a modal loop with -1 instead of the loop's result, and is put back in the
    // queue.
    PostQuitMessage(5);
    EXPECT_EQ(w.RunModalLoop(), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg));  // posted again for the outer loop
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

TEST_F(DesktopTest, TimersFireOnTheHandDrivenClockWithoutPilingUp) {
    SetManualClock(0);
    ScriptedWindow w;
    HWND h = w.MakeTop(u"Timed", u"", WS_POPUP);  // hidden: no paint in the way
    // SetTimer returns the id it was given.
    ASSERT_EQ(SetTimer(h, 4, 1000), 4u);
    MSG msg;
    EXPECT_FALSE(PeekMessage(msg));
    // The timer is due at exactly 1000: nothing at 999, one WM_TIMER at 1000.
    AdvanceClock(999);
    EXPECT_FALSE(PeekMessage(msg));
    AdvanceClock(1);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_FALSE(PeekMessage(msg));
    // Five periods pass while nobody looks: one WM_TIMER, not five.
    AdvanceClock(5000);
    EXPECT_TRUE(PeekMessage(msg));
    EXPECT_FALSE(PeekMessage(msg));
    // Posted messages come before a due timer.
    AdvanceClock(1000);
    PostMessage(h, kAsk);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, kAsk);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    // The second kill fails because the timer no longer exists, and further time brings no
    // message.
    EXPECT_TRUE(KillTimer(h, 4));
    EXPECT_FALSE(KillTimer(h, 4));
    AdvanceClock(5000);
    EXPECT_FALSE(PeekMessage(msg));
}

TEST_F(DesktopTest, AnIdleModalLoopAdvancesTheClockToItsTimersAndStopsWithoutThem) {
    SetManualClock(0);
    std::vector<std::pair<uintptr_t, uint64_t>> ticks;
    ScriptedWindow w;
    w.SetHandler([&](UINT m, WPARAM id, LPARAM, LRESULT&) {
        if (m != WM_TIMER) return false;
        // ClockNow gives the time the idle loop moved the clock to, which is when each tick fired.
        ticks.emplace_back(id, ClockNow());
        // Timer 1 kills itself on its first tick, so it shows up only once.
        if (id == 1) KillTimer(w.Handle(), 1);
        // The fourth tick ends the loop, before timer 2 would fire again at 4000.
        if (ticks.size() == 4) w.EndModalLoop(IDOK);
        return true;
    });
    HWND h = w.MakeTop(u"Timed");
    SetTimer(h, 1, 1500);
    SetTimer(h, 2, 1000);
    EXPECT_EQ(w.RunModalLoop(), IDOK);
    // Traced: the loop moves the clock to 1000 (timer 2), then 1500 (timer 1, now killed), then
    // 2000 and 3000 (timer 2 only).
    std::vector<std::pair<uintptr_t, uint64_t>> expected{
        {2, 1000}, {1, 1500}, {2, 2000}, {2, 3000}};
    EXPECT_EQ(ticks, expected);

    // Nothing left to wait for: the idle default stops the loop.
    KillTimer(h, 2);
    // With no timers and no idle hook, the loop has nothing to wait for and returns -1.
    EXPECT_EQ(w.RunModalLoop(), -1);
    MSG msg;
    EXPECT_FALSE(PeekMessage(msg));  // a stop is not a WM_QUIT

    // A scripted idle hook drives the loop step by step.
    int step = 0;
    // The hook runs whenever the loop finds nothing to do. The first call posts kAsk, which the
    // loop then dispatches. The second call ends the loop with 9.
    SetIdleHook([&]() {
        ++step;
        if (step == 1) PostMessage(h, kAsk);
        if (step == 2) w.EndModalLoop(9);
        return step < 3;
    });
    // With no handler, kAsk is only recorded.
    w.SetHandler({});
    EXPECT_EQ(w.RunModalLoop(), 9);
    EXPECT_EQ(plat::CountMessages(w, kAsk), 1u);
}

TEST_F(DesktopTest, HotKeysAreGlobalAndATakenCombinationFails) {
    ScriptedWindow a, b;
    HWND ha = a.MakeTop(u"A"), hb = b.MakeTop(u"B");
    ASSERT_TRUE(RegisterHotKey(ha, 2052, MOD_CONTROL | MOD_ALT, 'K'));
    // Hot keys are global: the same combination from another window is refused.
    EXPECT_FALSE(RegisterHotKey(hb, 1, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_FALSE(RegisterHotKey(ha, 2052, MOD_SHIFT, 'K'));  // id already in use on that window
    EXPECT_TRUE(RegisterHotKey(hb, 1, MOD_CONTROL, 'K'));    // another combination
    // A press matches only when the modifiers are exactly the registered ones, so Alt alone does
    // not fire the Ctrl+Alt+K key.
    EXPECT_FALSE(PressHotKey(MOD_ALT, 'K'));
    ASSERT_TRUE(PressHotKey(MOD_CONTROL | MOD_ALT, 'K'));
    // WM_HOTKEY is posted, so the queue must be pumped before the window has seen it.
    PumpWaitingMessages();
    ASSERT_EQ(plat::CountMessages(a, WM_HOTKEY), 1u);
    auto m = a.Last(WM_HOTKEY);
    EXPECT_EQ(m.wParam, 2052u);
    // The modifiers go in the low word and the key in the high word.
    EXPECT_EQ(m.lParam, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_TRUE(UnregisterHotKey(ha, 2052));
    // Unregistering twice fails the second time. After that, the combination is free for another
    // window.
    EXPECT_FALSE(UnregisterHotKey(ha, 2052));
    EXPECT_TRUE(RegisterHotKey(hb, 2, MOD_CONTROL | MOD_ALT, 'K'));
    // A destroyed window's hot key is freed.
    b.DestroyWindow();
    EXPECT_TRUE(RegisterHotKey(ha, 3, MOD_CONTROL | MOD_ALT, 'K'));
}

TEST_F(DesktopTest, CaptureChangeTellsTheWindowThatLosesIt) {
    ScriptedWindow a, b;
    HWND ha = a.MakeTop(u"A"), hb = b.MakeTop(u"B");
    // SetCapture returns the window that held the capture before, and nullptr when there was none.
    EXPECT_EQ(SetCapture(ha), nullptr);
    EXPECT_EQ(SetCapture(hb), ha);
    ASSERT_EQ(plat::CountMessages(a, WM_CAPTURECHANGED), 1u);
    // The window that loses the capture is told so, with the new holder's handle in lParam.
    EXPECT_EQ(a.Last(WM_CAPTURECHANGED).lParam, reinterpret_cast<LPARAM>(hb));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // ReleaseCapture also tells the holder, b, that it has lost the capture.
    EXPECT_EQ(plat::CountMessages(b, WM_CAPTURECHANGED), 1u);
    SetCapture(ha);
    // Destroying the window that holds the capture leaves no capture at all.
    a.DestroyWindow();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DesktopTest, PaintComesWhenTheQueueIsOtherwiseEmptyAndOnlyOnceForManyInvalidations) {
    ScriptedWindow w;
    HWND h = w.MakeTop(u"Painted");
    PumpWaitingMessages();  // the first paint after creation
    int before = GetPaintCount(h);
    PostMessage(h, kAsk);
    InvalidateRect(h, nullptr, true);
    RECT part{10, 10, 20, 20};
    InvalidateRect(h, &part, false);
    MSG msg;
    // The posted message comes first. Both invalidations then produce a single WM_PAINT, which
    // only appears once the queue is otherwise empty.
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, kAsk);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    // Dispatching the paint makes the window valid again, so no second WM_PAINT follows.
    DispatchMessage(msg);
    EXPECT_FALSE(PeekMessage(msg));
    EXPECT_EQ(GetPaintCount(h), before + 1);
    EXPECT_EQ(plat::CountMessages(w, WM_ERASEBKGND), 2u);  // creation paint and this one asked to erase
    // A hidden window is not painted until it shows.
    ShowWindow(h, SW_HIDE);
    InvalidateRect(h, nullptr, false);
    // The window is invalid but hidden, so no paint is queued.
    EXPECT_FALSE(PeekMessage(msg));
    ShowWindow(h, SW_SHOW);
    // Showing the window lets the pending paint come through.
    EXPECT_TRUE(PeekMessage(msg));
}

TEST_F(DesktopTest, AnIdleHookCanWaitForAWorkersPostWhileTheClockStandsStill) {
    SetManualClock(0);
    ScriptedWindow w;
    w.SetHandler([&w](UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m != kAsk) return false;
        w.EndModalLoop(INT_PTR(wp));
        return true;
    });
    HWND h = w.MakeTop(u"Waiting", u"", WS_POPUP);
    SetTimer(h, 1, 1000);  // a timer that must not race ahead while we wait
    std::promise<void> go;
    // The worker waits for `go` before posting, so the post can only arrive while the loop is
    // idle.
    std::thread worker([h, f = go.get_future()]() mutable {
        f.wait();
        PostMessage(h, kAsk, 42);
    });
    int waits = 0;
    // The first idle call releases the worker. Each call then blocks in WaitMessage for up to
    // 10000 until the post arrives.
    SetIdleHook([&]() {
        if (waits++ == 0) go.set_value();
        return WaitMessage(10000);
    });
    EXPECT_EQ(w.RunModalLoop(), 42);
    worker.join();
    // With a hook set, the loop never moved the clock to the timer, so the clock is still at 0 and
    // WM_TIMER never fired.
    EXPECT_EQ(ClockNow(), 0u);
    EXPECT_EQ(plat::CountMessages(w, WM_TIMER), 0u);
}

TEST_F(DesktopTest, ASendWithATimeOutStopsWaitingForABusyThreadWhoseWindowStillGetsTheMessage) {
    std::promise<void> blocked, release;
    std::shared_future<void> released = release.get_future().share();
    constexpr UINT kBlock = WM_USER + 4;
    std::atomic<int> asked{0};
    // On kBlock the handler tells the test it is inside the handler, then holds the worker thread
    // until `release` is set.
    WorkerWindowThread worker([&](UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m == kBlock) {
            blocked.set_value();
            released.wait();
        }
        // Apart from kAsk, only kBlock counts as handled.
        if (m != kAsk) return m == kBlock;
        ++asked;
        r = LRESULT(w) * 2;
        return true;
    });
    // The worker's thread is held in a handler: the send gives up.
    ASSERT_TRUE(PostMessage(worker.Hwnd(), kBlock));
    // Only once the worker is blocked inside the handler is the timed send sure to time out.
    blocked.get_future().wait();
    LRESULT result = 99;
    // Gives up after 50, sets the last error, and overwrites result with 0 in place of the 99 it
    // held before.
    EXPECT_FALSE(SendMessageTimeout(worker.Hwnd(), kAsk, 3, 0, 50, result));
    EXPECT_EQ(GetLastError(), 1460u);
    EXPECT_EQ(result, 0);
    release.set_value();
    // Free again, it answers; the message it was too busy for came first.
    EXPECT_TRUE(SendMessageTimeout(worker.Hwnd(), kAsk, 4, 0, 10000, result));
    EXPECT_EQ(result, 8);
    // Traced: the timed-out kAsk with w = 3 was still delivered after release, so asked reaches 1.
    // The second send, w = 4, returns 4 * 2 = 8 and brings asked to 2.
    EXPECT_EQ(asked.load(), 2);

    // A window of the calling thread is called at once; a gone one fails.
    ScriptedWindow mine([](UINT m, WPARAM, LPARAM, LRESULT& r) {
        r = m == kAsk ? 7 : 0;
        return m == kAsk;
    });
    HWND h = mine.MakeTop(u"Mine");
    // A window of the calling thread is called directly, so even a zero timeout succeeds.
    EXPECT_TRUE(SendMessageTimeout(h, kAsk, 0, 0, 0, result));
    EXPECT_EQ(result, 7);
    mine.DestroyWindow();
    // A destroyed window fails at once, despite the long timeout, and sets its own last error.
    EXPECT_FALSE(SendMessageTimeout(h, kAsk, 0, 0, 10000, result));
    EXPECT_EQ(GetLastError(), 1400u);
}
