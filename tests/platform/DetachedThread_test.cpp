#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "platform/Sync.h"

namespace {

// Threads started one after another, each as soon as the one before has
// done its work and while it may still be ending, as the monitor's workers
// are: every one of them runs its body, on a thread of its own.
TEST(DetachedThread, EveryThreadStartedRunsItsBody) {
    std::mutex lock;
    std::condition_variable ran;
    std::set<uint32_t> threads;
    int done = 0;
    const int kThreads = 1500;
    for (int i = 1; i <= kThreads; ++i) {
        auto work = std::make_shared<int>(i);
        ASSERT_TRUE(plat::StartDetachedThread([&, work] {
            std::lock_guard<std::mutex> guard(lock);
            threads.insert(plat::CurrentThreadId());
            done = *work;
            ran.notify_all();
        }));
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(ran.wait_for(guard, std::chrono::seconds(20), [&] { return done == i; }))
            << "thread " << i << " never ran";
    }
    EXPECT_EQ(threads.count(plat::CurrentThreadId()), 0u);
}

}  // namespace
