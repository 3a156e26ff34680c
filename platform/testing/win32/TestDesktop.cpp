// The tests' questions on the system's own window system, answered from what
// the backend tells the test observer: the clock is the system's, so time
// passes for real; what the system keeps to itself is left as it is (see
// TestDesktop.h).
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/window/KeyState.h"
#include "platform/testing/TestObserver.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

using testing::Observer;
using testing::TestObserver;

namespace {

bool QueueEmpty() {
    ::MSG m;
    return !::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

}  // namespace

bool TestObserver::Idle() {
    IdleHook hook;
    {
        std::lock_guard<std::mutex> l(lock);
        hook = m_idleHook;
    }
    if (!hook) return true;
    while (QueueEmpty()) {
        if (!hook()) return false;
        // The hook may have posted; else give the system's timers a moment.
        if (QueueEmpty()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// --- The clock: the system's own ---------------------------------------------------------

void SetManualClock(uint64_t) {}
void SetRealClock() {}
bool IsManualClock() { return false; }

void AdvanceClock(uint64_t ms) {
    // The time passes for real; messages sent meanwhile are answered.
    const uint64_t end = ::GetTickCount64() + ms;
    for (uint64_t now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now), QS_SENDMESSAGE) ==
            WAIT_OBJECT_0) {
            ::MSG m;
            ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

void SetIdleHook(IdleHook hook) {
    std::lock_guard<std::mutex> l(Observer().lock);
    Observer().m_idleHook = std::move(hook);
}

bool AdvanceToNextTimer() {
    TestObserver& o = Observer();
    std::lock_guard<std::mutex> l(o.lock);
    auto it = o.m_timers.find(::GetCurrentThreadId());
    return it != o.m_timers.end() && !it->second.empty();
}

// --- The user and the screen -------------------------------------------------------------

bool PressHotKey(UINT modifiers, UINT virtualKey) {
    HWND target = nullptr;
    int id = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> l(Observer().lock);
        for (const testing::HotKeyNote& k : Observer().m_hotKeys)
            if (k.modifiers == modifiers && k.virtualKey == virtualKey) {
                target = k.hwnd;
                id = k.id;
                found = true;
            }
    }
    return found &&
           PostMessage(target, WM_HOTKEY, WPARAM(id), MAKELPARAM(int(modifiers), int(virtualKey)));
}

void SetForegroundLock(bool) {}

bool ActivateByUser(HWND hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root && SetForegroundWindow(root);
}

void NoteUserInput(HWND) {}
bool IsWindowFlashing(HWND) { return false; }

HWND GetInputFocus() {
    ::HWND front = ::GetForegroundWindow();
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (front && ::GetGUIThreadInfo(::GetWindowThreadProcessId(front, nullptr), &info) &&
        info.hwndFocus)
        return Ours(info.hwndFocus);
    return Ours(front);
}

uint64_t ForegroundQueryCount() {
    std::lock_guard<std::mutex> l(Observer().lock);
    return Observer().m_foregroundQueries;
}
void SetScreenSize(int, int) {}
void SetWorkArea(const RECT&) {}

// --- What a window got -------------------------------------------------------------------

namespace {

int CountFor(std::map<HWND, int> TestObserver::*counts, HWND hwnd) {
    std::lock_guard<std::mutex> l(Observer().lock);
    return testing::CountOf(Observer().*counts, hwnd);
}

}  // namespace

int GetPaintCount(HWND hwnd) { return CountFor(&TestObserver::m_paints, hwnd); }
int GetInvalidateCount(HWND hwnd) { return CountFor(&TestObserver::m_invalidates, hwnd); }
int AnimationCount(HWND hwnd) { return CountFor(&TestObserver::m_animations, hwnd); }

// --- Other programs ----------------------------------------------------------------------

// The system says which process a window belongs to; a test that plays
// another program's windows in this process names the process they are
// reported as (the windows made while the scope lives, not their children
// the system makes itself).
namespace {

thread_local uint32_t t_windowProcess = 0;

}  // namespace

void TestObserver::Created(HWND hwnd) {
    if (!t_windowProcess || !hwnd) return;
    std::lock_guard<std::mutex> l(lock);
    m_played[hwnd] = t_windowProcess;
}

WindowProcessScope::WindowProcessScope(uint32_t processId) : m_previous(t_windowProcess) {
    t_windowProcess = processId;
}
WindowProcessScope::~WindowProcessScope() { t_windowProcess = m_previous; }

// --- Between test cases ------------------------------------------------------------------

namespace {

BOOL CALLBACK CollectWindow(::HWND h, LPARAM list) {
    reinterpret_cast<std::vector<::HWND>*>(list)->push_back(h);
    return TRUE;
}

}  // namespace

void ResetDesktop() {
    std::vector<::HWND> own;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&own));
    for (::HWND h : own)
        if (::IsWindow(h)) ::DestroyWindow(h);
    std::vector<std::pair<HWND, uintptr_t>> timers;
    std::vector<testing::HotKeyNote> hotKeys;
    {
        TestObserver& o = Observer();
        std::lock_guard<std::mutex> l(o.lock);
        timers.swap(o.m_timers[::GetCurrentThreadId()]);
        hotKeys.swap(o.m_hotKeys);
        o.m_paints.clear();
        o.m_invalidates.clear();
        o.m_animations.clear();
        o.m_idleHook = nullptr;
        std::erase_if(o.m_played, [](const auto& entry) { return !::IsWindow(Sys(entry.first)); });
    }
    for (const auto& [hwnd, id] : timers) ::KillTimer(Sys(hwnd), id);
    for (const testing::HotKeyNote& k : hotKeys) ::UnregisterHotKey(Sys(k.hwnd), k.id);
    ::ReleaseCapture();
    ForgetWindowFactories();
    ResetKeyState();
    // What the destroyed windows left in the queue goes with them.
    ::MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace plat
