#include "monitor/Mail/BlockingSocket.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Error.h"
#include "platform/Sync.h"

namespace {

struct PendingConnect {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool ok = false;
    uint32_t error = 0;
};

}  // namespace

bool CBlockingSocket::Connect(plat::Ipv4Address address, uint16_t port, uint32_t timeoutMs) {
    auto pending = std::make_shared<PendingConnect>();
    const uint32_t uiThread = plat::CurrentThreadId();
    // The calling thread needs its queue before the helper can wake it.
    bool dispatching = m_wait->PumpWaiting();
    plat::Socket socket = std::move(m_socket);
    // The system's connect blocks, so it runs on a helper while this thread
    // keeps dispatching.
    CMessageWait* wait = m_wait;
    std::thread helper([&socket, pending, uiThread, address, port, timeoutMs, wait] {
        bool ok = socket.Connect(address, port, timeoutMs);
        uint32_t error = plat::GetLastError();
        {
            std::lock_guard<std::mutex> l(pending->lock);
            pending->done = true;
            pending->ok = ok;
            pending->error = error;
        }
        pending->finished.notify_all();
        wait->Wake(uiThread);
    });
    auto isDone = [&pending] {
        std::lock_guard<std::mutex> l(pending->lock);
        return pending->done;
    };
    while (dispatching && !isDone()) {
        // False with the hand-driven clock when nothing can come any more.
        if (!m_wait->Wait(CMessageWait::kForever)) break;
        dispatching = m_wait->PumpWaiting();
    }
    {
        std::unique_lock<std::mutex> l(pending->lock);
        pending->finished.wait(l, [&pending] { return pending->done; });
    }
    helper.join();
    m_socket = std::move(socket);
    plat::SetLastError(pending->error);
    return pending->ok;
}
