// What a thread that owns windows does while it waits on the network: it keeps
// handling its messages, so that its windows stay alive and a request to end
// is not lost. The mail code waits through this; the window system's side is
// WindowMessageWait, beside it.
#pragma once

#include <cstdint>

class CMessageWait {
public:
    static constexpr uint32_t kForever = 0xFFFFFFFF;

    virtual ~CMessageWait() = default;
    // Handles what is waiting for the calling thread; false when the program is
    // ending (the request to end stays for the thread's own loop).
    virtual bool PumpWaiting() = 0;
    // Until something waits for the calling thread, at most `timeoutMs`; true
    // when something does. An endless wait may give up (false) when nothing
    // can come any more.
    virtual bool Wait(uint32_t timeoutMs) = 0;
    // From another thread: the waiting thread `threadId` looks again.
    virtual void Wake(uint32_t threadId) = 0;
    // Milliseconds of the clock the timers go by.
    virtual uint64_t Now() = 0;
    // A timer of the calling thread that wakes its wait after `ms`; 0 on failure.
    virtual uintptr_t StartTimer(uint32_t ms) = 0;
    virtual void StopTimer(uintptr_t id) = 0;
};

// The window system's wait, for the user interface thread.
CMessageWait& WindowMessageWait();
