// Hands batches of work from the thread that makes them to the thread that
// uses them. The maker runs ahead by a few batches at most, so what waits in
// between stays small; either side can end the hand-off early.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

template <typename Batch>
class BatchPipe {
public:
    explicit BatchPipe(size_t depth) : m_depth(depth) {}

    // Maker: waits while `depth` batches wait. False once the user has
    // stopped: nothing more is wanted.
    bool Put(Batch batch) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_room.wait(hold, [&] { return m_stopped || m_waiting.size() < m_depth; });
        if (m_stopped) return false;
        m_waiting.push_back(std::move(batch));
        m_ready.notify_one();
        return true;
    }

    // Maker: no more batches; `failure`, when set, is thrown to the user
    // once it has taken the batches before it.
    void Close(std::exception_ptr failure = nullptr) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
        m_failure = std::move(failure);
        m_ready.notify_one();
    }

    // User: the next batch; false when the maker closed and none is left.
    bool Take(Batch& batch) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_ready.wait(hold, [&] { return m_closed || !m_waiting.empty(); });
        if (m_waiting.empty()) {
            if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
            return false;
        }
        batch = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_room.notify_one();
        return true;
    }

    // User: takes no more; the maker's next Put returns false.
    void Stop() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopped = true;
        m_waiting.clear();
        m_room.notify_one();
    }

private:
    const size_t m_depth;
    std::mutex m_lock;
    std::condition_variable m_ready, m_room;
    std::deque<Batch> m_waiting;
    bool m_closed = false, m_stopped = false;
    std::exception_ptr m_failure;
};
