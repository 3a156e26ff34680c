// Messages, queues, timers and hot keys on the system's own: sends wait for
// the receiving thread, posts queue, timers and hot keys are the system's.
#include "platform/window/WindowObserver.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

namespace {

MSG Ours(const ::MSG& m) {
    MSG out;
    out.hwnd = win32::Ours(m.hwnd);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    // The message's 32-bit tick count, widened with the clock's upper part.
    const uint64_t now = ::GetTickCount64();
    uint64_t t = (now & ~uint64_t(0xFFFFFFFF)) | m.time;
    if (t > now) t -= uint64_t(1) << 32;
    out.time = t;
    out.pt = win32::Ours(m.pt);
    return out;
}

::MSG Sys(const MSG& m) {
    ::MSG out{};
    out.hwnd = win32::Sys(m.hwnd);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    out.time = DWORD(m.time);
    out.pt = win32::Sys(m.pt);
    return out;
}

}  // namespace

uint64_t ClockNow() { return ::GetTickCount64(); }

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(win32::Sys(hwnd), message, wParam, lParam);
}

bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                        LRESULT& result) {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(win32::Sys(hwnd), message, wParam, lParam,
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, timeoutMs, &answer)) {
        const DWORD error = ::GetLastError();
        plat::SetLastError(error ? error : ERROR_TIMEOUT);
        return false;
    }
    result = LRESULT(answer);
    return true;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(win32::Sys(hwnd), message, wParam, lParam);
}

bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageW(threadId, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

bool GetMessage(MSG& msg, HWND filter, UINT minMessage, UINT maxMessage) {
    if (WindowObserver* o = CurrentWindowObserver(); o && !o->Idle()) {
        msg = MSG{};
        return false;
    }
    ::MSG m{};
    const BOOL got = ::GetMessageW(&m, win32::Sys(filter), minMessage, maxMessage);
    msg = Ours(m);
    return got > 0;
}

bool PeekMessage(MSG& msg, HWND filter, UINT minMessage, UINT maxMessage, UINT options) {
    ::MSG m{};
    if (!::PeekMessageW(&m, win32::Sys(filter), minMessage, maxMessage, options)) return false;
    msg = Ours(m);
    return true;
}

bool TranslateMessage(const MSG& msg) {
    const ::MSG m = Sys(msg);
    return ::TranslateMessage(&m);
}

LRESULT DispatchMessage(const MSG& msg) {
    const ::MSG m = Sys(msg);
    SetDispatchingPosted(msg.hwnd != nullptr);
    const LRESULT result = ::DispatchMessageW(&m);
    SetDispatchingPosted(false);
    return result;
}

bool WaitMessage(uint32_t timeoutMs) {
    // Sent messages are handled inside the wait; it returns once something is
    // in the queue (MWMO_INPUTAVAILABLE: also what was there before).
    const uint64_t deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        const DWORD left = timeoutMs == INFINITE ? INFINITE
                           : ::GetTickCount64() >= deadline
                               ? 0
                               : DWORD(deadline - ::GetTickCount64());
        const DWORD r = ::MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
        if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return false;
        ::MSG m;
        if (::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) return true;
        // Only sent messages came, and were handled by the peek: wait on.
        if (timeoutMs != INFINITE && ::GetTickCount64() >= deadline) return false;
    }
}

// --- Timers and hot keys ---------------------------------------------------------------

uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs) {
    const uintptr_t made = ::SetTimer(win32::Sys(hwnd), id, elapseMs, nullptr);
    if (WindowObserver* o = CurrentWindowObserver(); o && made)
        o->TimerChanged(hwnd, hwnd ? id : made, true);
    return made;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
    if (WindowObserver* o = CurrentWindowObserver()) o->TimerChanged(hwnd, id, false);
    return ::KillTimer(win32::Sys(hwnd), id);
}

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
    if (!::RegisterHotKey(win32::Sys(hwnd), id, modifiers, virtualKey)) return false;
    if (WindowObserver* o = CurrentWindowObserver())
        o->HotKeyChanged(hwnd, id, modifiers, virtualKey, true);
    return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
    if (WindowObserver* o = CurrentWindowObserver()) o->HotKeyChanged(hwnd, id, 0, 0, false);
    return ::UnregisterHotKey(win32::Sys(hwnd), id);
}

}  // namespace plat
