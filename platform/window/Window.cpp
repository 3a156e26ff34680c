// The part of a window's object that is the same on every window system: the
// modal loop, the observer and the path from a message to WindowProc.
#include <atomic>

#include "platform/window/WindowAccess.h"
#include "platform/window/WindowObserver.h"

namespace plat {

namespace {
// Process-wide; the release store and acquire load make an observer's setup visible to any thread
// that loads the pointer.
std::atomic<WindowObserver*> g_observer{nullptr};
}  // namespace

WindowObserver* CurrentWindowObserver() { return g_observer.load(std::memory_order_acquire); }
void SetWindowObserver(WindowObserver* observer) {
    g_observer.store(observer, std::memory_order_release);
}

// One entry per nested RunModalLoop on a window, living on that loop's stack and chained through
// outer to the enclosing loop's frame.
struct ModalFrame {
    bool ended = false;
    INT_PTR result = -1;
    bool objectGone = false;
    ModalFrame* outer = nullptr;
};

void DesktopAccess::AbandonModalLoops(Window& w) {
    // Marks every nested frame, so each loop returns without touching the object again once it
    // notices.
    for (ModalFrame* f = w.m_modalFrame; f; f = f->outer) f->objectGone = true;
}

CREATESTRUCT MakeCreateStruct(uint32_t exStyle, std::u16string_view className,
                              std::u16string_view title, uint32_t style, int x, int y, int cx,
                              int cy, HWND parent, int id) {
    CREATESTRUCT cs;
    cs.exStyle = exStyle;
    cs.className = className;
    cs.title = title;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.parent = parent;
    cs.id = id;
    return cs;
}

HWND Window::CreateEx(uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                      uint32_t style, int x, int y, int cx, int cy, HWND parent, int id) {
    return Create(MakeCreateStruct(exStyle, className, title, style, x, y, cx, cy, parent, id));
}

HWND CreateObjectWindow(const WindowFactory& factory, const CREATESTRUCT& cs) {
    // With no factory a plain Window is made; a factory that returns null fails the creation.
    Window* obj = factory ? factory() : new Window;
    if (!obj) return nullptr;
    // Deleted with its window only once it has one: a refused creation leaves
    // the object to us.
    obj->SetAutoDelete(false);
    HWND h = obj->Create(cs);
    if (!h) {
        delete obj;
        return nullptr;
    }
    obj->SetAutoDelete(true);
    return h;
}

bool Window::DestroyWindow() { return m_hWnd && plat::DestroyWindow(m_hWnd); }

LRESULT Window::Receive(UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
    if (WindowObserver* observer = CurrentWindowObserver())
        observer->Received(*this, message, wParam, lParam, posted);
    return WindowProc(message, wParam, lParam);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(m_hWnd, message, wParam, lParam);
}

INT_PTR Window::RunModalLoop() {
    HWND self = m_hWnd;
    ModalFrame frame;
    // Pushing the frame lets EndModalLoop, which writes only the innermost frame, end just this
    // loop; each loop restores the outer frame when it exits.
    frame.outer = m_modalFrame;
    m_modalFrame = &frame;
    for (;;) {
        if (frame.ended) break;
        MSG msg;
        if (!GetMessage(msg)) {
            // GetMessage also returns false when the idle hook stops the loop, so WM_QUIT is
            // posted again only when it really came, letting the outer loop end too.
            if (msg.message == WM_QUIT) PostQuitMessage(int(msg.wParam));
            frame.result = -1;
            break;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
        // A message may have destroyed the window, or deleted this object.
        if (frame.objectGone) return frame.ended ? frame.result : -1;
        // The window was destroyed without EndModalLoop, for example a dialog closed by destroying
        // it, so the loop ends with -1.
        if (!frame.ended && !IsWindow(self)) {
            frame.result = -1;
            break;
        }
    }
    m_modalFrame = frame.outer;
    return frame.result;
}

void Window::EndModalLoop(INT_PTR result) {
    if (!m_modalFrame) return;
    m_modalFrame->result = result;
    m_modalFrame->ended = true;
    // Without this post, a GetMessage blocked on an empty queue would not return to check ended.
    PostMessage(m_hWnd, WM_NULL);  // wakes the loop
}

bool ShowInFront(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    // A minimised window is restored rather than only shown before asking for the foreground,
    // which the foreground rules may refuse.
    ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    return SetForegroundWindow(hwnd);
}

}  // namespace plat
