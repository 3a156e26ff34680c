// Windows on the system's window manager: our objects behind real windows,
// the window tree, texts, styles, geometry and regions, and the standard
// window procedure.
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/Text.h"
#include "platform/window/WindowAccess.h"
#include "platform/window/WindowObserver.h"
#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

namespace {

struct Objects {
    std::mutex lock;
    std::unordered_map<::HWND, Window*> byHandle;
    // Class names as the program asked for them (upper-cased) -> the name the
    // class was registered under, and back for GetClassName.
    std::map<std::u16string, std::wstring> registered;
    std::map<std::wstring, std::u16string> askedFor;
    std::map<std::u16string, WindowFactory> factories;  // upper-cased class name
};

Objects& Objs() {
    static Objects* o = new Objects;  // lives as long as the last window
    return *o;
}

// The object whose window is being created on this thread: it gets its
// handle with the first message (WM_GETMINMAXINFO or WM_NCCREATE).
thread_local Window* t_creating = nullptr;
thread_local bool t_posted = false;

// The control that had the keys when a window lost activation gets them back
// when it is activated again, as on the simulated desktop (and as the
// system's dialog manager does for its own dialogs). The system's default for
// a window being activated is to give the keys to the window itself.
constexpr wchar_t kLastFocusProp[] = L"Quillnet.LastFocus";

void NoteFocusOnDeactivation(::HWND top) {
    const ::HWND focus = ::GetFocus();
    if (focus && focus != top && ::IsChild(top, focus))
        ::SetPropW(top, kLastFocusProp, focus);
}

// False when the window should have the keys itself.
bool GiveFocusBackOnActivation(::HWND top) {
    const ::HWND focus = ::GetFocus();
    if (focus && (focus == top || ::IsChild(top, focus))) return true;
    const auto last = static_cast<::HWND>(::GetPropW(top, kLastFocusProp));
    if (!last || !::IsWindow(last) || !::IsChild(top, last) || !::IsWindowVisible(last) ||
        !::IsWindowEnabled(last))
        return false;
    ::SetFocus(last);
    return true;
}

LRESULT CALLBACK ObjectWindowProc(::HWND h, ::UINT message, ::WPARAM wParam, ::LPARAM lParam) {
    Window* obj = ObjectOf(h);
    if (!obj && t_creating) {
        obj = t_creating;
        t_creating = nullptr;
        {
            std::lock_guard<std::mutex> l(Objs().lock);
            Objs().byHandle[h] = obj;
        }
        DesktopAccess::Attach(*obj, Ours(h));
    }
    if (!obj) return ::DefWindowProcW(h, message, wParam, lParam);
    const bool posted = t_posted;
    t_posted = false;
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) NoteFocusOnDeactivation(h);
    LRESULT result = obj->Receive(message, wParam, lParam, posted);
    if (message == WM_NCDESTROY) {
        ::RemovePropW(h, kLastFocusProp);
        ::RemovePropW(h, kReturnToProp);
        {
            std::lock_guard<std::mutex> l(Objs().lock);
            Objs().byHandle.erase(h);
        }
        DesktopAccess::Detach(*obj);
        const bool autoDelete = DesktopAccess::AutoDelete(*obj);
        DesktopAccess::PostNcDestroy(*obj);
        if (autoDelete) delete obj;
    }
    return result;
}

// Registers the class our objects' windows of this name use; the name the
// system knows it by. A name the system keeps for itself ("#32770") is
// registered under a name of our own and reported as asked.
std::wstring ObjectClass(std::u16string_view className) {
    const std::u16string key = ToUpper(className);
    {
        std::lock_guard<std::mutex> l(Objs().lock);
        auto it = Objs().registered.find(key);
        if (it != Objs().registered.end()) return it->second;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ObjectWindowProc;
    wc.hInstance = ModuleHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    std::wstring name = win::Wide(className);
    wc.lpszClassName = name.c_str();
    if (name.empty() || name[0] == L'#' || !::RegisterClassExW(&wc)) {
        name = L"Quillnet." + win::Wide(className);
        wc.lpszClassName = name.c_str();
        ::RegisterClassExW(&wc);  // already there is fine: another thread was first
    }
    std::lock_guard<std::mutex> l(Objs().lock);
    Objs().registered[key] = name;
    Objs().askedFor[name] = std::u16string(className);
    return name;
}

bool IsOurClass(std::u16string_view className) {
    std::lock_guard<std::mutex> l(Objs().lock);
    return Objs().registered.count(ToUpper(className)) > 0;
}

}  // namespace

namespace win32 {

void GiveForegroundBack(::HWND going) {
    if (!going || ::GetForegroundWindow() != going) return;
    const auto back = static_cast<::HWND>(::GetPropW(going, kReturnToProp));
    if (back && back != going && ::IsWindow(back) && ::IsWindowVisible(back) &&
        ::IsWindowEnabled(back) && !::IsIconic(back))
        ::SetForegroundWindow(back);
}

Window* ObjectOf(::HWND h) {
    std::lock_guard<std::mutex> l(Objs().lock);
    auto it = Objs().byHandle.find(h);
    return it == Objs().byHandle.end() ? nullptr : it->second;
}

bool DispatchingPosted() { return t_posted; }
void SetDispatchingPosted(bool posted) { t_posted = posted; }

HINSTANCE ModuleHandle() { return ::GetModuleHandleW(nullptr); }

void ForgetWindowFactories() {
    std::lock_guard<std::mutex> l(Objs().lock);
    Objs().factories.clear();
}

HRGN MakeSystemRegion(const Region& region) {
    HRGN out = ::CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : region.Rects()) {
        HRGN part = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        ::CombineRgn(out, out, part, RGN_OR);
        ::DeleteObject(part);
    }
    return out;
}

Region RegionOf(HRGN rgn) {
    Region out;
    DWORD size = ::GetRegionData(rgn, 0, nullptr);
    if (!size) return out;
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (!::GetRegionData(rgn, size, data)) return out;
    const auto* rects = reinterpret_cast<const ::RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) out.AddRect(Ours(rects[i]));
    return out;
}

}  // namespace win32

// --- Window ------------------------------------------------------------------------------

Window::Window() = default;

Window::~Window() {
    if (WindowObserver* o = CurrentWindowObserver()) o->Gone(*this);
    DesktopAccess::AbandonModalLoops(*this);
    if (m_hWnd) {
        // The object goes first: the window is destroyed without it.
        {
            std::lock_guard<std::mutex> l(Objs().lock);
            Objs().byHandle.erase(Sys(m_hWnd));
        }
        ::DestroyWindow(Sys(m_hWnd));
        m_hWnd = nullptr;
    }
}

HWND Window::Create(const CREATESTRUCT& cs) {
    if (m_hWnd) return nullptr;
    const std::wstring cls = ObjectClass(cs.className);
    const std::wstring title = win::Wide(cs.title);
    const bool child = cs.style & WS_CHILD;
    Window* outer = t_creating;
    t_creating = this;
    ::HWND h = ::CreateWindowExW(cs.exStyle, cls.c_str(), title.c_str(), cs.style, cs.x, cs.y,
                                 cs.cx, cs.cy, Sys(cs.parent),
                                 child ? reinterpret_cast<HMENU>(intptr_t(cs.id)) : nullptr,
                                 ModuleHandle(), nullptr);
    t_creating = outer;
    if (!h) {
        plat::SetLastError(::GetLastError());
        return nullptr;
    }
    // The system gives every overlapped window a caption; ours draw their own
    // and keep the style they asked for.
    if (!(cs.style & (WS_CHILD | WS_POPUP)) && (cs.style & WS_CAPTION) != WS_CAPTION) {
        ::SetWindowLongPtrW(h, GWL_STYLE, ::GetWindowLongPtrW(h, GWL_STYLE) & ~LONG_PTR(WS_CAPTION));
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (WindowObserver* o = CurrentWindowObserver()) o->Created(m_hWnd);
    return m_hWnd;
}

Window* Window::FromHandle(HWND h) { return ObjectOf(Sys(h)); }

// --- Classes and free creation --------------------------------------------------------

void RegisterWindowClass(std::u16string_view className, WindowFactory factory) {
    std::lock_guard<std::mutex> l(Objs().lock);
    Objs().factories[ToUpper(className)] = std::move(factory);
}

HWND CreateWindowEx(uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                    uint32_t style, int x, int y, int cx, int cy, HWND parent, int id) {
    WindowFactory factory;
    {
        std::lock_guard<std::mutex> l(Objs().lock);
        auto it = Objs().factories.find(ToUpper(className));
        if (it != Objs().factories.end()) factory = it->second;
    }
    const std::wstring wideClass = win::Wide(className);
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    if (!factory && !IsOurClass(className) &&
        (::GetClassInfoExW(ModuleHandle(), wideClass.c_str(), &info) ||
         ::GetClassInfoExW(nullptr, wideClass.c_str(), &info))) {
        // A class of the system's ("Edit", "RichEdit20W"...): its own window.
        const std::wstring wideTitle = win::Wide(title);
        ::HWND h = ::CreateWindowExW(exStyle, wideClass.c_str(), wideTitle.c_str(), style, x, y,
                                     cx, cy, Sys(parent),
                                     (style & WS_CHILD) ? reinterpret_cast<HMENU>(intptr_t(id))
                                                        : nullptr,
                                     ModuleHandle(), nullptr);
        if (!h) plat::SetLastError(::GetLastError());
        if (WindowObserver* o = CurrentWindowObserver()) o->Created(Ours(h));
        return Ours(h);
    }
    return CreateObjectWindow(
        factory, MakeCreateStruct(exStyle, className, title, style, x, y, cx, cy, parent, id));
}

bool DestroyWindow(HWND hwnd) {
    GiveForegroundBack(Sys(hwnd));
    if (::DestroyWindow(Sys(hwnd))) return true;
    plat::SetLastError(::GetLastError());
    return false;
}

// --- The tree ---------------------------------------------------------------------------

HWND GetDesktopWindow() { return Ours(::GetDesktopWindow()); }
bool IsWindow(HWND hwnd) { return hwnd && ::IsWindow(Sys(hwnd)); }

namespace {

const wchar_t* OrNull(const char16_t* s, std::wstring& keep) {
    if (!s) return nullptr;
    keep = win::Wide(s);
    return keep.c_str();
}

// Whether a class asked by the program's name was registered by us under a
// name of our own (a name the system keeps, "#32770"): windows of that name
// are then both ours and the system's (other programs' dialogs).
bool Substituted(const char16_t* className) {
    if (!className) return false;
    std::lock_guard<std::mutex> l(Objs().lock);
    auto it = Objs().registered.find(ToUpper(className));
    return it != Objs().registered.end() && it->second != win::Wide(className);
}

}  // namespace

HWND FindWindow(const char16_t* className, const char16_t* title) {
    return FindWindowEx(nullptr, nullptr, className, title);
}

HWND FindWindowEx(HWND parent, HWND childAfter, const char16_t* className, const char16_t* title) {
    std::wstring c, t;
    if (!Substituted(className))
        return Ours(::FindWindowExW(Sys(parent), Sys(childAfter), OrNull(className, c),
                                    OrNull(title, t)));
    // Ours and the system's of that name, in their order: each window's class
    // as the program names it.
    ::HWND h = Sys(childAfter);
    const wchar_t* wantedTitle = OrNull(title, t);
    while ((h = ::FindWindowExW(Sys(parent), h, nullptr, wantedTitle)) != nullptr)
        if (EqualsNoCase(GetClassName(Ours(h)), className)) return Ours(h);
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) { return Ours(::GetWindow(Sys(hwnd), relation)); }
HWND GetParent(HWND hwnd) { return Ours(::GetParent(Sys(hwnd))); }
HWND GetAncestor(HWND hwnd, UINT relation) { return Ours(::GetAncestor(Sys(hwnd), relation)); }
HWND SetParent(HWND child, HWND newParent) { return Ours(::SetParent(Sys(child), Sys(newParent))); }
bool IsChild(HWND parent, HWND hwnd) { return ::IsChild(Sys(parent), Sys(hwnd)); }

std::u16string GetClassName(HWND hwnd) {
    wchar_t name[257];
    int n = ::GetClassNameW(Sys(hwnd), name, 257);
    if (n <= 0) return u"";
    std::wstring sys(name, size_t(n));
    std::lock_guard<std::mutex> l(Objs().lock);
    auto it = Objs().askedFor.find(sys);
    return it != Objs().askedFor.end() ? it->second : win::Narrow16(sys);
}

std::u16string GetWindowText(HWND hwnd) {
    int n = ::GetWindowTextLengthW(Sys(hwnd));
    if (n <= 0) return u"";
    std::wstring text(size_t(n) + 1, L'\0');
    n = ::GetWindowTextW(Sys(hwnd), text.data(), n + 1);
    text.resize(size_t(std::max(n, 0)));
    return win::Narrow16(text);
}

int GetWindowTextLength(HWND hwnd) { return ::GetWindowTextLengthW(Sys(hwnd)); }

bool SetWindowText(HWND hwnd, std::u16string_view text) {
    return ::SetWindowTextW(Sys(hwnd), win::Wide(text).c_str());
}

int GetDlgCtrlID(HWND hwnd) { return ::GetDlgCtrlID(Sys(hwnd)); }
HWND GetDlgItem(HWND dialog, int id) { return Ours(::GetDlgItem(Sys(dialog), id)); }
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return ::GetWindowLongPtrW(Sys(hwnd), index); }
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    return ::SetWindowLongPtrW(Sys(hwnd), index, value);
}

uint32_t GetWindowThreadProcessId(HWND hwnd, uint32_t* processId) {
    DWORD pid = 0;
    DWORD tid = ::GetWindowThreadProcessId(Sys(hwnd), &pid);
    if (WindowObserver* o = CurrentWindowObserver(); o && tid)
        if (uint32_t played = o->ProcessOf(hwnd)) pid = played;
    if (processId) *processId = pid;
    return tid;
}

// --- Visibility, state, geometry -------------------------------------------------------

bool IsWindowVisible(HWND hwnd) { return ::IsWindowVisible(Sys(hwnd)); }
bool IsWindowEnabled(HWND hwnd) { return ::IsWindowEnabled(Sys(hwnd)); }
bool IsIconic(HWND hwnd) { return ::IsIconic(Sys(hwnd)); }
bool ShowWindow(HWND hwnd, int command) {
    if (command == SW_HIDE) GiveForegroundBack(Sys(hwnd));
    return ::ShowWindow(Sys(hwnd), command);
}
bool EnableWindow(HWND hwnd, bool enable) { return ::EnableWindow(Sys(hwnd), enable); }

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint) {
    return ::MoveWindow(Sys(hwnd), x, y, cx, cy, repaint);
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A window placed while it stays hidden is not activated by it on Windows;
    // Wine activates it all the same, and the monitor's hidden progress window,
    // placed as it is made, took the foreground from the compose window.
    if (!(flags & SWP_SHOWWINDOW) && !(::GetWindowLongPtrW(Sys(hwnd), GWL_STYLE) & WS_VISIBLE))
        flags |= SWP_NOACTIVATE;
    return ::SetWindowPos(Sys(hwnd), Sys(insertAfter), x, y, cx, cy, flags);
}

bool BringWindowToTop(HWND hwnd) { return ::BringWindowToTop(Sys(hwnd)); }

bool GetWindowRect(HWND hwnd, RECT& rect) {
    ::RECT r;
    if (!::GetWindowRect(Sys(hwnd), &r)) return false;
    rect = Ours(r);
    return true;
}

bool GetClientRect(HWND hwnd, RECT& rect) {
    ::RECT r;
    if (!::GetClientRect(Sys(hwnd), &r)) return false;
    rect = Ours(r);
    return true;
}

bool ClientToScreen(HWND hwnd, POINT& pt) {
    ::POINT p = Sys(pt);
    if (!::ClientToScreen(Sys(hwnd), &p)) return false;
    pt = Ours(p);
    return true;
}

bool ScreenToClient(HWND hwnd, POINT& pt) {
    ::POINT p = Sys(pt);
    if (!::ScreenToClient(Sys(hwnd), &p)) return false;
    pt = Ours(p);
    return true;
}

bool GetWindowRectIn(HWND hwnd, HWND of, RECT& rect) {
    ::RECT r;
    if (!::GetWindowRect(Sys(hwnd), &r)) return false;
    ::MapWindowPoints(nullptr, Sys(of), reinterpret_cast<::POINT*>(&r), 2);
    rect = Ours(r);
    return true;
}

bool SetWindowRgn(HWND hwnd, const Region* region, bool redraw) {
    // The system owns the region handle once it is set.
    HRGN rgn = region ? MakeSystemRegion(*region) : nullptr;
    if (::SetWindowRgn(Sys(hwnd), rgn, redraw)) return true;
    if (rgn) ::DeleteObject(rgn);
    return false;
}

bool GetWindowRgn(HWND hwnd, Region& region) {
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    const int kind = ::GetWindowRgn(Sys(hwnd), rgn);
    if (kind != ERROR) region = RegionOf(rgn);
    ::DeleteObject(rgn);
    return kind != ERROR;
}

bool CaptionButtons(HWND hwnd, RECT& minimise, RECT& close) {
    TITLEBARINFO info{};
    info.cbSize = sizeof(info);
    const LONG_PTR style = ::GetWindowLongPtrW(Sys(hwnd), GWL_STYLE);
    if ((style & WS_CHILD) || (style & WS_CAPTION) != WS_CAPTION ||
        !::GetTitleBarInfo(Sys(hwnd), &info))
        return false;
    ::RECT window;
    ::GetWindowRect(Sys(hwnd), &window);
    // The caption band in window coordinates; the boxes are square at its right end.
    const int top = int(info.rcTitleBar.top - window.top);
    const int bottom = int(info.rcTitleBar.bottom - window.top);
    const int right = int(info.rcTitleBar.right - window.left);
    const int box = ::GetSystemMetrics(SM_CXSIZE);
    close = {right - box, top, right, bottom};
    minimise = {close.left - 2 * box, top, close.left - box, bottom};
    return true;
}

// --- The standard procedure ---------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) &&
        GiveFocusBackOnActivation(Sys(hwnd)))
        return 0;
    return ::DefWindowProcW(Sys(hwnd), message, wParam, lParam);
}

}  // namespace plat
