// What only tests and the desktop session call on the window system: the
// hand-driven clock and its idle hook, the user's hot-key presses, the
// screen's size, counts of repaints and foreground queries, message records of
// single windows, the process that windows of a thread belong to, and the reset
// between test cases. The program itself never includes this header.
//
// The simulated desktop answers it itself, but for the message records and the
// shell's record, which the testing library (platform/testing) keeps on every
// window system. On the system's own (win32) the testing library answers all
// of it, through the window system's observer: the clock is always real time: the hand-driven
// clock is not there (IsManualClock is false, AdvanceClock lets the time pass
// for real while sent messages are handled), the idle hook is asked when the
// calling thread's queue is empty, a hot-key press is the WM_HOTKEY the
// system would post, and what the system keeps to itself (the screen's size,
// the foreground lock, flashing, the process a window belongs to) is left as
// the system has it: tests that need those run on the simulated desktop only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/Clock.h"
#include "platform/window/Window.h"

namespace plat {

// --- The hand-driven clock ---------------------------------------------------------------

// Hand-driven from `startMs` on; SetRealClock goes back to real time.
void SetManualClock(uint64_t startMs = 0);
void SetRealClock();
bool IsManualClock();
// Moves the hand-driven clock forward (ignored in real time); due timers of
// every thread become ready.
void AdvanceClock(uint64_t ms);

// With the hand-driven clock, a thread whose queue is empty (in GetMessage or
// WaitMessage) asks the idle hook what comes next. The hook may post messages,
// advance the clock (AdvanceToNextTimer), run a step of a test script... and
// returns true to let the thread look at its queue again, or false to stop:
// GetMessage then returns false as if WM_QUIT had come. Without a hook, the
// thread advances to its next timer and stops when it has none.
using IdleHook = std::function<bool()>;
void SetIdleHook(IdleHook hook);  // an empty hook restores the default
// Advances the clock to the next due time of the calling thread's timers; false
// when the thread has no timer. In real time it only tells whether there is one.
bool AdvanceToNextTimer();

// --- The user and the screen -------------------------------------------------------------

// The user presses a combination: WM_HOTKEY (id, MAKELPARAM(modifiers, vk))
// is posted to the registered window. False when nothing is registered for it.
bool PressHotKey(UINT modifiers, UINT virtualKey);
void SetForegroundLock(bool on);  // off by default; a desktop a person uses has it on
// The user clicked the window: its top-level window comes to the front, and
// its process has the right to take the foreground.
bool ActivateByUser(HWND hwnd);
// The user's input went to the window (keys, a hot key): its process has the
// right to take the foreground until the next input goes elsewhere.
void NoteUserInput(HWND target);
// Asked to the front and refused, until it comes to the front.
bool IsWindowFlashing(HWND hwnd);
// Where the keys go: the focus of the foreground window's thread, or the
// foreground window itself.
HWND GetInputFocus();
// How many times the foreground query has been made (for the scan's budget).
uint64_t ForegroundQueryCount();
void SetScreenSize(int cx, int cy);
void SetWorkArea(const RECT& rect);

// --- What a window got -------------------------------------------------------------------

// Repaints the window got so far (BeginPaint calls, including the default one).
int GetPaintCount(HWND hwnd);
// Invalidations asked for so far (InvalidateRect calls on this window).
int GetInvalidateCount(HWND hwnd);
// Animations asked for so far (AnimateWindow calls on this window).
int AnimationCount(HWND hwnd);

// One received message, as a window with recording on keeps it. Texts that the
// message points to (WM_SETTEXT, EM_REPLACESEL) are copied, since the pointer
// is gone by the time a test looks.
struct MessageRecord {
    uint64_t seq = 0;  // desktop-wide order of arrival, across all windows
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool posted = false;  // came through a queue (Post*), not a send
    std::u16string text;
};

// Record of the messages a window receives (off until asked for).
void RecordMessages(Window& window, bool on);
const std::vector<MessageRecord>& Messages(const Window& window);
void ClearMessages(Window& window);
size_t CountMessages(const Window& window, UINT message);

// --- Other programs ----------------------------------------------------------------------

// While it lives, the windows the calling thread creates belong to process
// `processId` (another program on the desktop) instead of this process.
class WindowProcessScope {
public:
    explicit WindowProcessScope(uint32_t processId);
    ~WindowProcessScope();
    WindowProcessScope(const WindowProcessScope&) = delete;
    WindowProcessScope& operator=(const WindowProcessScope&) = delete;

private:
    uint32_t m_previous;
};

// The shell's "open" requests the program made (ShellExecute), kept while the
// testing library is linked.
struct ShellLaunch {
    std::u16string verb, file, parameters, directory;
    int show = 0;
    bool started = false;  // a real process was started
};
std::vector<ShellLaunch> ShellLaunches();
void ClearShellLaunches();
// Tests that must not start anything turn real starting off (on by default).
void SetShellStartsPrograms(bool on);

// --- Between test cases ------------------------------------------------------------------

// Destroys every window and forgets timers, hot keys, foreground, focus,
// capture, attachments and class factories; the clock goes back to real time.
void ResetDesktop();

}  // namespace plat
