// The mail code's waits on the window system: the thread's queue is pumped,
// and the reconnect pauses are thread timers on the window system's clock.
#include "monitor/Contracts/MessageWait.h"
#include "platform/window/Window.h"

namespace {

class CWindowMessageWait final : public CMessageWait {
public:
    bool PumpWaiting() override { return plat::PumpWaitingMessages(); }
    bool Wait(uint32_t timeoutMs) override { return plat::WaitMessage(timeoutMs); }
    void Wake(uint32_t threadId) override {
        plat::PostThreadMessage(threadId, plat::WM_NULL, 0, 0);
    }
    uint64_t Now() override { return plat::ClockNow(); }
    uintptr_t StartTimer(uint32_t ms) override { return plat::SetTimer(nullptr, 0, ms); }
    void StopTimer(uintptr_t id) override { plat::KillTimer(nullptr, id); }
};

}  // namespace

CMessageWait& WindowMessageWait() {
    static CWindowMessageWait wait;
    return wait;
}
