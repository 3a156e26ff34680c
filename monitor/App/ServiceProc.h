// The monitor window's background worker ServiceProc: it only sleeps and
// logs, and the monitor ends when it could not be started (the monitor
// window's timer 3 looks at its run flag). The flag is read and written under
// the worker's lock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class CServiceProc {
public:
    ~CServiceProc() { Stop(); }
    // Sets the run flag and starts the thread; clears the flag when the
    // thread cannot be started (or `failStart` says so, for tests).
    void Start(bool failStart = false);
    bool IsRunning();
    // Clears the flag and waits for the thread (the monitor's end).
    void Stop();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_run = false;
    std::thread m_thread;
};
