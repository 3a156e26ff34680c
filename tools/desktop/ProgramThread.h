// One simulated program's thread: the thread its windows belong to, with its
// message loop. Whoever drives the desktop (the script, the viewer, the task
// bar) runs work on it, and waits until it has handled what was posted to it,
// through a hidden window of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window/Window.h"

namespace qndesk {

class ProgramThread {
public:
    // `pid` is the simulated process the thread's windows belong to.
    ProgramThread(std::u16string exeName, uint32_t pid);
    ~ProgramThread();
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    // Starts the thread. Without a body it runs a plain message loop until Stop;
    // with one, the body is the thread's life (the monitor's start-up, which
    // runs its own loop) and the thread ends when it returns.
    void Start(std::function<void()> body = {});
    // Asks the loop to end and waits for the thread.
    void Stop();

    // Runs `work` on the thread and waits for it; false when the thread did not
    // take it within the time (it has ended, or is stuck).
    bool Invoke(std::function<void()> work, uint32_t timeoutMs = 10000);
    // Waits until everything posted to the thread before the call is handled.
    bool Settle(uint32_t timeoutMs = 5000);

    const std::u16string& ExeName() const { return m_exeName; }
    uint32_t ProcessId() const { return m_pid; }
    uint32_t ThreadId() const { return m_threadId; }
    bool Running() const;

    // Work handed to the thread (ProgramThread.cpp).
    struct Pending;

private:
    void Run(std::function<void()> body);

    std::u16string m_exeName;
    uint32_t m_pid;
    std::thread m_thread;
    uint32_t m_threadId = 0;
    plat::HWND m_invoker = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_started;
    bool m_ready = false;
    bool m_ended = false;
};

}  // namespace qndesk
