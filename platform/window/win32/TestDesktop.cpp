// The tests' questions on the system's own window system: the clock is the
// system's, so time passes for real; what the system keeps to itself is left
// as it is (see TestDesktop.h).
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/window/KeyState.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

namespace {

struct HotKey {
    HWND hwnd;
    int id;
    UINT modifiers, virtualKey;
};

struct Notes {
    std::mutex lock;
    std::map<HWND, int> paints, invalidates, animations;
    std::map<uint32_t, std::vector<std::pair<HWND, uintptr_t>>> timers;  // by thread
    std::vector<HotKey> hotKeys;
    IdleHook idleHook;
};

Notes& N() {
    static Notes* n = new Notes;
    return *n;
}

std::atomic<uint64_t> g_foregroundQueries{0};

void Count(std::map<HWND, int>& counts, HWND hwnd) {
    std::lock_guard<std::mutex> l(N().lock);
    ++counts[hwnd];
}

int CountOf(std::map<HWND, int>& counts, HWND hwnd) {
    std::lock_guard<std::mutex> l(N().lock);
    auto it = counts.find(hwnd);
    return it == counts.end() ? 0 : it->second;
}

bool QueueEmpty() {
    ::MSG m;
    return !::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

}  // namespace

namespace win32 {

void NotePaint(HWND hwnd) { Count(N().paints, hwnd); }
void NoteInvalidate(HWND hwnd) { Count(N().invalidates, hwnd); }
void NoteAnimation(HWND hwnd) { Count(N().animations, hwnd); }
void NoteForegroundQuery() { ++g_foregroundQueries; }

void NoteTimer(HWND hwnd, uintptr_t id, bool set) {
    std::lock_guard<std::mutex> l(N().lock);
    auto& mine = N().timers[::GetCurrentThreadId()];
    std::erase(mine, std::make_pair(hwnd, id));
    if (set) mine.emplace_back(hwnd, id);
}

void NoteHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey, bool registered) {
    std::lock_guard<std::mutex> l(N().lock);
    std::erase_if(N().hotKeys, [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; });
    if (registered) N().hotKeys.push_back({hwnd, id, modifiers, virtualKey});
}

bool AskIdleHookWhileEmpty() {
    IdleHook hook;
    {
        std::lock_guard<std::mutex> l(N().lock);
        hook = N().idleHook;
    }
    if (!hook) return true;
    while (QueueEmpty()) {
        if (!hook()) return false;
        // The hook may have posted; else give the system's timers a moment.
        if (QueueEmpty()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

}  // namespace win32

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
    std::lock_guard<std::mutex> l(N().lock);
    N().idleHook = std::move(hook);
}

bool AdvanceToNextTimer() {
    std::lock_guard<std::mutex> l(N().lock);
    auto it = N().timers.find(::GetCurrentThreadId());
    return it != N().timers.end() && !it->second.empty();
}

// --- The user and the screen -------------------------------------------------------------

bool PressHotKey(UINT modifiers, UINT virtualKey) {
    HWND target = nullptr;
    int id = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> l(N().lock);
        for (const HotKey& k : N().hotKeys)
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

uint64_t ForegroundQueryCount() { return g_foregroundQueries.load(); }
void SetScreenSize(int, int) {}
void SetWorkArea(const RECT&) {}

// --- What a window got -------------------------------------------------------------------

int GetPaintCount(HWND hwnd) { return CountOf(N().paints, hwnd); }
int GetInvalidateCount(HWND hwnd) { return CountOf(N().invalidates, hwnd); }
int AnimationCount(HWND hwnd) { return CountOf(N().animations, hwnd); }

// --- Other programs ----------------------------------------------------------------------

// The system says which process a window belongs to; a test that plays
// another program's windows in this process names the process they are
// reported as (the windows made while the scope lives, not their children
// the system makes itself).
namespace {

thread_local uint32_t t_windowProcess = 0;
std::atomic<bool> g_anyPlayed{false};

std::map<::HWND, uint32_t>& Played() {
    static auto* played = new std::map<::HWND, uint32_t>;
    return *played;
}

}  // namespace

namespace win32 {

void NoteCreatedWindow(HWND hwnd) {
    if (!t_windowProcess || !hwnd) return;
    std::lock_guard<std::mutex> l(N().lock);
    Played()[Sys(hwnd)] = t_windowProcess;
    g_anyPlayed = true;
}

uint32_t PlayedProcessOf(HWND hwnd) {
    if (!g_anyPlayed) return 0;
    std::lock_guard<std::mutex> l(N().lock);
    auto it = Played().find(Sys(hwnd));
    return it == Played().end() ? 0 : it->second;
}

}  // namespace win32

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
    std::vector<HotKey> hotKeys;
    {
        std::lock_guard<std::mutex> l(N().lock);
        timers.swap(N().timers[::GetCurrentThreadId()]);
        hotKeys.swap(N().hotKeys);
        N().paints.clear();
        N().invalidates.clear();
        N().animations.clear();
        N().idleHook = nullptr;
        std::erase_if(Played(), [](const auto& entry) { return !::IsWindow(entry.first); });
        g_anyPlayed = !Played().empty();
    }
    for (const auto& [hwnd, id] : timers) ::KillTimer(Sys(hwnd), id);
    for (const HotKey& k : hotKeys) ::UnregisterHotKey(Sys(k.hwnd), k.id);
    ::ReleaseCapture();
    ForgetWindowFactories();
    ResetKeyState();
    // What the destroyed windows left in the queue goes with them.
    ::MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace plat
