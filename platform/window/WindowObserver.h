// One hook through which a window system tells an observer what happens to the
// windows it serves. The program installs none, so in its own use every call
// below is a null check and nothing else. The test desktop installs one
// (platform/testing) to record messages, count repaints, know the timers and
// hot keys a thread holds, and to play other programs' windows in this process.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat {

class WindowObserver {
public:
    virtual ~WindowObserver() = default;

    // A message reaches the window's object (before WindowProc).
    virtual void Received(Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                          bool posted) = 0;
    // The window's object is being deleted.
    virtual void Gone(const Window& window) = 0;
    virtual void Painted(HWND hwnd) = 0;      // BeginPaint gave a device context
    virtual void Invalidated(HWND hwnd) = 0;  // InvalidateRect was asked
    virtual void Animated(HWND hwnd) = 0;     // AnimateWindow was asked
    virtual void ForegroundQueried() = 0;
    virtual void TimerChanged(HWND hwnd, uintptr_t id, bool set) = 0;
    virtual void HotKeyChanged(HWND hwnd, int id, UINT modifiers, UINT virtualKey,
                               bool registered) = 0;
    virtual void Created(HWND hwnd) = 0;
    // The process the window is to be reported as; 0 leaves the system's answer.
    virtual uint32_t ProcessOf(HWND hwnd) = 0;
    // The calling thread's queue is empty: false stops its message loop, as
    // WM_QUIT would.
    virtual bool Idle() = 0;
};

// The observer in force, null when none is installed.
WindowObserver* CurrentWindowObserver();
void SetWindowObserver(WindowObserver* observer);

}  // namespace plat
