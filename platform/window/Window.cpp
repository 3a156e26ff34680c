// The part of a window's object that is the same on every window system: the
// message record, the modal loop and the path from a message to WindowProc.
#include <algorithm>
#include <atomic>

#include "platform/window/WindowAccess.h"

namespace plat {

namespace {
// Desktop-wide order of recorded messages, across all windows and threads.
std::atomic<uint64_t> g_recordSeq{0};
}  // namespace

struct ModalFrame {
    bool ended = false;
    INT_PTR result = -1;
    bool objectGone = false;
    ModalFrame* outer = nullptr;
};

void DesktopAccess::AbandonModalLoops(Window& w) {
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
    if (m_recording) {
        MessageRecord r;
        r.seq = ++g_recordSeq;
        r.message = message;
        r.wParam = wParam;
        r.lParam = lParam;
        r.posted = posted;
        if ((message == WM_SETTEXT || message == EM_REPLACESEL) && lParam)
            r.text = reinterpret_cast<const char16_t*>(lParam);
        m_messages.push_back(std::move(r));
    }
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
    frame.outer = m_modalFrame;
    m_modalFrame = &frame;
    for (;;) {
        if (frame.ended) break;
        MSG msg;
        if (!GetMessage(msg)) {
            if (msg.message == WM_QUIT) PostQuitMessage(int(msg.wParam));
            frame.result = -1;
            break;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
        // A message may have destroyed the window, or deleted this object.
        if (frame.objectGone) return frame.ended ? frame.result : -1;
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
    PostMessage(m_hWnd, WM_NULL);  // wakes the loop
}

// --- The message record (a test's tool) ------------------------------------------------

void RecordMessages(Window& window, bool on) { DesktopAccess::Record(window, on); }

const std::vector<MessageRecord>& Messages(const Window& window) {
    return DesktopAccess::Records(window);
}

void ClearMessages(Window& window) { DesktopAccess::Records(window).clear(); }

size_t CountMessages(const Window& window, UINT message) {
    const auto& records = DesktopAccess::Records(window);
    return size_t(std::count_if(records.begin(), records.end(),
                                [message](const MessageRecord& r) { return r.message == message; }));
}

}  // namespace plat
