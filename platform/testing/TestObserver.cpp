/*
 * Implements the test desktop's window observer. The window system calls it on messages, paints,
 * timers and hot keys, and it stores what it sees under one mutex for the question functions below
 * to read. Messages are recorded per Window, only for windows switched on with RecordMessages.
 * Each record gets a desktop-wide sequence number.
 */
#include "platform/testing/TestObserver.h"

#include <algorithm>
#include <atomic>

namespace plat {

namespace testing {

namespace {

// Desktop-wide order of recorded messages, across all windows and threads.
std::atomic<uint64_t> g_recordSeq{0};

// Installed before main, so that what a test asks about later (the timers a
// thread set at start-up) has been seen from the beginning.
const bool g_installed = (SetWindowObserver(&Observer()), true);

}  // namespace

TestObserver& Observer() {
    // Allocated once and never destroyed, so calls made during static destruction still find it.
    static auto* observer = new TestObserver;
    return *observer;
}

int CountOf(const std::map<HWND, int>& counts, HWND hwnd) {
    auto it = counts.find(hwnd);
    return it == counts.end() ? 0 : it->second;
}

void TestObserver::Count(std::map<HWND, int>& counts, HWND hwnd) {
    std::lock_guard<std::mutex> l(lock);
    ++counts[hwnd];
}

void TestObserver::Received(Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                            bool posted) {
    std::lock_guard<std::mutex> l(lock);
    auto it = m_records.find(&window);
    if (it == m_records.end() || !it->second.on) return;
    MessageRecord r;
    // The first record gets 1. The numbers grow across every window, so records from two windows
    // can be put in order.
    r.seq = ++g_recordSeq;
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    r.posted = posted;
    // The text is copied now because the string behind lParam belongs to the sender and lasts only
    // for the call.
    if ((message == WM_SETTEXT || message == EM_REPLACESEL) && lParam)
        r.text = reinterpret_cast<const char16_t*>(lParam);
    it->second.messages.push_back(std::move(r));
}

void TestObserver::Gone(const Window& window) {
    std::lock_guard<std::mutex> l(lock);
    // Dropping the record keeps a new window created at the same address from inheriting old
    // messages.
    m_records.erase(&window);
}

void TestObserver::ForegroundQueried() {
    std::lock_guard<std::mutex> l(lock);
    ++m_foregroundQueries;
}

void TestObserver::TimerChanged(HWND hwnd, uintptr_t id, bool set) {
    std::lock_guard<std::mutex> l(lock);
    auto& mine = m_timers[CurrentThreadId()];
    // Timers are filed under the calling thread. Removing the pair first means that setting an
    // existing timer again leaves a single entry, while killing one only removes it.
    std::erase(mine, std::make_pair(hwnd, id));
    if (set) mine.emplace_back(hwnd, id);
}

void TestObserver::HotKeyChanged(HWND hwnd, int id, UINT modifiers, UINT virtualKey,
                                 bool registered) {
    std::lock_guard<std::mutex> l(lock);
    // A hot key is identified by its window and id. Registering it again replaces its modifiers
    // and key.
    std::erase_if(m_hotKeys, [&](const HotKeyNote& k) { return k.hwnd == hwnd && k.id == id; });
    if (registered) m_hotKeys.push_back({hwnd, id, modifiers, virtualKey});
}

uint32_t TestObserver::ProcessOf(HWND hwnd) {
    std::lock_guard<std::mutex> l(lock);
    auto it = m_played.find(hwnd);
    // A result of 0 means the window is not being played as another program's.
    return it == m_played.end() ? 0 : it->second;
}

}  // namespace testing

// --- The message record ------------------------------------------------------------------

namespace {
const std::vector<MessageRecord> kNoRecords;
}  // namespace

void RecordMessages(Window& window, bool on) {
    testing::TestObserver& o = testing::Observer();
    std::lock_guard<std::mutex> l(o.lock);
    // Creates the record if it is missing. Switching recording off keeps the messages gathered so
    // far.
    o.m_records[&window].on = on;
}

const std::vector<MessageRecord>& Messages(const Window& window) {
    testing::TestObserver& o = testing::Observer();
    std::lock_guard<std::mutex> l(o.lock);
    auto it = o.m_records.find(&window);
    // A window that was never recorded gets the shared empty list.
    return it == o.m_records.end() ? kNoRecords : it->second.messages;
}

void ClearMessages(Window& window) {
    testing::TestObserver& o = testing::Observer();
    std::lock_guard<std::mutex> l(o.lock);
    auto it = o.m_records.find(&window);
    if (it != o.m_records.end()) it->second.messages.clear();
}

size_t CountMessages(const Window& window, UINT message) {
    const auto& records = Messages(window);
    return size_t(std::count_if(records.begin(), records.end(),
                                [message](const MessageRecord& r) { return r.message == message; }));
}

}  // namespace plat
