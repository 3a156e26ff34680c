/*
 * Counts detached worker threads so that shutdown can wait for them. Start raises the count before
 * the thread exists, ThreadProc lowers it after Run and any self-delete, and WaitForWorkers blocks
 * until the count is zero or the timeout passes.
 */
#include "monitor/AddressBookSync/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Sync.h"

namespace {

struct WorkerCount {
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
};

WorkerCount& Workers() {
    static WorkerCount* count = new WorkerCount;  // outlives threads still ending at exit
    return *count;
}

}  // namespace

bool CThread::Start() {
    WorkerCount& w = Workers();
    {
        std::lock_guard<std::mutex> lock(w.lock);
        // The count is raised first, so a thread that ends at once cannot let a waiter see zero
        // early.
        ++w.running;
    }
    if (plat::StartDetachedThread([this] { ThreadProc(this); })) return true;
    std::lock_guard<std::mutex> lock(w.lock);
    // If the thread could not start, the count is undone so waiters are not held.
    if (--w.running == 0) w.idle.notify_all();
    return false;
}

void CThread::ThreadProc(CThread* self) {
    self->Run();
    // After this line, self is not touched again. The count drops last, so zero means every Run
    // and every delete is done.
    if (self->m_autoDelete) delete self;
    WorkerCount& w = Workers();
    std::lock_guard<std::mutex> lock(w.lock);
    if (--w.running == 0) w.idle.notify_all();
}

int CThread::RunningWorkers() {
    WorkerCount& w = Workers();
    std::lock_guard<std::mutex> lock(w.lock);
    return w.running;
}

bool CThread::WaitForWorkers(uint32_t timeoutMs) {
    WorkerCount& w = Workers();
    std::unique_lock<std::mutex> lock(w.lock);
    return w.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return w.running == 0; });
}
