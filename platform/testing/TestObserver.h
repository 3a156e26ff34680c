// The test desktop's observer of the window system (WindowObserver.h),
// installed as the testing library is linked: the message records of single
// windows, and what the system's own window system keeps to itself but tests
// ask about (repaints, timers and hot keys a thread holds, the windows played
// as another program's, the idle hook).
#pragma once

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Sync.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/WindowObserver.h"

namespace plat::testing {

struct Recording {
    bool on = false;
    std::vector<MessageRecord> messages;
};

struct HotKeyNote {
    HWND hwnd;
    int id;
    UINT modifiers, virtualKey;
};

class TestObserver final : public WindowObserver {
public:
    void Received(Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                  bool posted) override;
    void Gone(const Window& window) override;
    void Painted(HWND hwnd) override { Count(m_paints, hwnd); }
    void Invalidated(HWND hwnd) override { Count(m_invalidates, hwnd); }
    void Animated(HWND hwnd) override { Count(m_animations, hwnd); }
    void ForegroundQueried() override;
    void TimerChanged(HWND hwnd, uintptr_t id, bool set) override;
    void HotKeyChanged(HWND hwnd, int id, UINT modifiers, UINT virtualKey,
                       bool registered) override;
    void Created(HWND hwnd) override;
    uint32_t ProcessOf(HWND hwnd) override;
    bool Idle() override;

    // What the questions of TestDesktop.h read.
    std::mutex lock;
    std::map<HWND, int> m_paints, m_invalidates, m_animations;
    std::map<uint32_t, std::vector<std::pair<HWND, uintptr_t>>> m_timers;  // by thread
    std::vector<HotKeyNote> m_hotKeys;
    std::map<HWND, uint32_t> m_played;  // windows played as another program's
    IdleHook m_idleHook;
    uint64_t m_foregroundQueries = 0;
    std::unordered_map<const Window*, Recording> m_records;

private:
    void Count(std::map<HWND, int>& counts, HWND hwnd);
};

// The one observer, installed on first use (and by linking this library).
TestObserver& Observer();
int CountOf(const std::map<HWND, int>& counts, HWND hwnd);

}  // namespace plat::testing
