/*
 * Each ProgramThread owns a std::thread that creates a hidden invoker window in its simulated
 * process, then runs a message loop or a given body. Invoke posts kRunWork to that window with a
 * heap-held shared_ptr to Pending, then waits on its condition variable; the window procedure runs
 * the work and signals. m_lock guards m_ready, m_ended, m_invoker and m_threadId, and Start blocks
 * until Run has set them. When the thread ends, Run destroys the windows that thread created.
 */
#include "tools/desktop/ProgramThread.h"

#include <chrono>

#include "platform/window/TestDesktop.h"
#include "platform/Sync.h"

namespace qndesk {

using namespace plat;

namespace {

constexpr UINT kRunWork = WM_APP + 1;

}  // namespace

// Work handed to the thread; shared by the waiter and the message, so that a
// waiter that gave up leaves nothing dangling.
struct ProgramThread::Pending {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
};

namespace {

class InvokerWindow : public Window {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kRunWork) return Window::WindowProc(message, wParam, lParam);
        // lParam carries a heap-allocated shared_ptr. Copying it and deleting the holder keeps
        // Pending alive for this handler, whether or not the waiter still holds its own copy.
        auto* held = reinterpret_cast<std::shared_ptr<ProgramThread::Pending>*>(lParam);
        std::shared_ptr<ProgramThread::Pending> p = *held;
        delete held;
        // Settle posts empty work, so only the message's place in the queue matters.
        if (p->work) p->work();
        std::lock_guard<std::mutex> l(p->lock);
        p->finished = true;
        p->done.notify_all();
        return 0;
    }
};

}  // namespace

ProgramThread::ProgramThread(std::u16string exeName, uint32_t pid)
    : m_exeName(std::move(exeName)), m_pid(pid) {}

ProgramThread::~ProgramThread() { Stop(); }

void ProgramThread::Start(std::function<void()> body) {
    m_thread = std::thread([this, body = std::move(body)] { Run(body); });
    std::unique_lock<std::mutex> l(m_lock);
    m_started.wait(l, [this] { return m_ready; });
}

void ProgramThread::Run(std::function<void()> body) {
    InvokerWindow invoker;
    CREATESTRUCT cs;
    cs.className = u"QnProgramThread";
    cs.style = WS_POPUP;
    {
        // Inside this scope the created window belongs to the process m_pid.
        plat::WindowProcessScope inProcess(m_pid);
        invoker.Create(cs);
    }
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_threadId = CurrentThreadId();
        m_invoker = invoker.Handle();
        m_ready = true;
    }
    m_started.notify_all();
    if (body) {
        body();
    } else {
        MSG msg;
        // GetMessage returns false on the WM_QUIT that Stop posts.
        while (GetMessage(msg)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_ended = true;
        m_invoker = nullptr;
    }
    // A program that ends takes its windows with it, on the thread they
    // belong to, so that their objects go too.
    uint32_t self = CurrentThreadId();
    // The scan restarts after each destroy, because destroying a window changes the sibling list
    // being walked. The invoker window is skipped until last.
    for (bool again = true; again;) {
        again = false;
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w == invoker.Handle() || GetWindowThreadProcessId(w, nullptr) != self) continue;
            DestroyWindow(w);
            again = true;
            break;
        }
    }
    invoker.DestroyWindow();
}

void ProgramThread::Stop() {
    if (!m_thread.joinable()) return;
    // Only a running thread is sent WM_QUIT; one that has ended is just joined.
    if (Running()) PostThreadMessage(m_threadId, WM_QUIT);
    m_thread.join();
}

bool ProgramThread::Running() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_ready && !m_ended;
}

bool ProgramThread::Invoke(std::function<void()> work, uint32_t timeoutMs) {
    HWND invoker;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (!m_ready || m_ended) return false;
        invoker = m_invoker;
    }
    // On its own thread the work runs inline. Posting and waiting there would block, since the
    // thread cannot handle the message while it waits.
    if (CurrentThreadId() == m_threadId) {
        if (work) work();
        return true;
    }
    auto p = std::make_shared<Pending>();
    p->work = std::move(work);
    auto* held = new std::shared_ptr<Pending>(p);
    // When the post fails, nobody else will free the holder.
    if (!PostMessage(invoker, kRunWork, 0, reinterpret_cast<LPARAM>(held))) {
        delete held;
        return false;
    }
    std::unique_lock<std::mutex> l(p->lock);
    // Returns false on timeout. Pending stays alive through the posted message's own copy.
    return p->done.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return p->finished; });
}

bool ProgramThread::Settle(uint32_t timeoutMs) { return Invoke({}, timeoutMs); }

}  // namespace qndesk
