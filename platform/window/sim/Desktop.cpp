// Windows: creation and destruction, the window tree, texts, styles and
// geometry, and the standard window procedure.
#include <algorithm>
#include <functional>

#include "platform/Error.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/window/WindowAccess.h"
#include "platform/window/WindowObserver.h"
#include "platform/window/sim/DesktopState.h"

namespace plat {

namespace {

constexpr uint32_t kErrorInvalidWindow = 1400;  // the system's "invalid window handle"
constexpr uint32_t kErrorWrongThread = 5;

HWND NewHandle(DesktopState& d) {
    HWND h = reinterpret_cast<HWND>(d.nextHandle);
    d.nextHandle += 4;
    return h;
}

// Builds the desktop's root window, which covers the whole screen, belongs to the current process
// and has no parent; every top-level window is linked as one of its children, and d.root is how
// the rest of the code tells a top-level window from a child.
void MakeRoot(DesktopState& d) {
    WindowData root;
    root.handle = NewHandle(d);
    root.className = u"#32769";
    root.style = WS_VISIBLE | WS_POPUP;
    root.rect = {0, 0, d.screen.cx, d.screen.cy};
    root.processId = CurrentProcessId();
    d.root = root.handle;
    d.windows.emplace(root.handle, std::move(root));
}

}  // namespace

// Takes `w` out of its parent's sibling list, a doubly linked list whose ends are the parent's
// firstChild and lastChild. Both neighbours and the parent's ends are repaired, and `w`'s own
// links are cleared so that it can be linked again at once. Nothing happens when the parent can't
// be found.
void UnlinkLocked(DesktopState& d, WindowData& w) {
    WindowData* p = d.Find(w.parent);
    if (!p) return;
    if (w.prev)
        d.Find(w.prev)->next = w.next;
    else
        p->firstChild = w.next;
    if (w.next)
        d.Find(w.next)->prev = w.prev;
    else
        p->lastChild = w.prev;
    w.next = w.prev = nullptr;
}

// Links `w` into its parent's sibling list after `after`; `w` must already be unlinked.
// HWND_BOTTOM, or a handle that no longer exists, means after the last child. When the parent has
// no children, lastChild is null and the window goes to the front instead.
void LinkAfterLocked(DesktopState& d, WindowData& w, HWND after) {
    WindowData* p = d.Find(w.parent);
    if (!p) return;
    if (after == HWND_BOTTOM || (after && after != HWND_TOP && !d.Find(after)))
        after = p->lastChild;
    if (after == HWND_TOP || after == nullptr) {
        // Topmost windows stay above the others.
        HWND before = p->firstChild;
        // A top-level window without WS_EX_TOPMOST asked to go in front is placed after the last
        // topmost one. For example, with T1 and T2 topmost followed by A, a new window B ends up
        // as T1, T2, B, A.
        if (!(w.exStyle & WS_EX_TOPMOST) && w.parent == d.root) {
            HWND last = nullptr;
            while (before && (d.Find(before)->exStyle & WS_EX_TOPMOST)) {
                last = before;
                before = d.Find(before)->next;
            }
            if (last) {
                // `last` is a real sibling, so this recursive call takes the insert-after path
                // below and doesn't come back here.
                LinkAfterLocked(d, w, last);
                return;
            }
        }
        w.prev = nullptr;
        w.next = p->firstChild;
        if (p->firstChild)
            d.Find(p->firstChild)->prev = w.handle;
        else
            p->lastChild = w.handle;
        p->firstChild = w.handle;
        return;
    }
    WindowData* a = d.Find(after);
    w.prev = after;
    w.next = a->next;
    if (a->next)
        d.Find(a->next)->prev = w.handle;
    else
        p->lastChild = w.handle;
    a->next = w.handle;
}

namespace {

// A null class name or title matches any window; the others are compared without regard to case.
bool TitleMatches(const WindowData& w, const char16_t* className, const char16_t* title) {
    if (className && !EqualsNoCase(w.className, className)) return false;
    if (title && !EqualsNoCase(w.title, title)) return false;
    return true;
}

std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(Desk().lock); }

}  // namespace

// Creates the shared desktop state and its root window on first use; a function-local static makes
// that happen exactly once, even with racing threads. The state is allocated with new and never
// freed here.
DesktopState& Desk() {
    static DesktopState* d = [] {
        auto* s = new DesktopState;
        MakeRoot(*s);
        return s;
    }();
    return *d;
}

// Each thread asks for its own id once and then reads it from its thread-local copy.
uint32_t ThisThread() {
    thread_local uint32_t id = CurrentThreadId();
    return id;
}

// Returns the distance from each outer edge to the client area, as {left, top, right, bottom}.
// Only the thickest frame style present counts. For example, WS_THICKFRAME with a full WS_CAPTION
// gives {4, 23, 4, 4}.
RECT ClientInsets(uint32_t style) {
    int frame = (style & WS_THICKFRAME) ? 4
                : (style & WS_DLGFRAME) ? 3
                : (style & WS_BORDER)   ? 1
                                        : 0;
    int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
    return {frame, frame + caption, frame, frame};
}

// A child's rect is kept relative to its parent's client area, while a top-level window's rect is
// already in screen coordinates. Screen positions are therefore found by adding each parent's
// client origin, recursing up the tree through ClientOriginLocked.
RECT ScreenRectLocked(DesktopState& d, const WindowData& w) {
    RECT r = w.rect;
    if (w.parent && w.parent != d.root) {
        if (const WindowData* p = d.Find(w.parent)) {
            POINT o = ClientOriginLocked(d, *p);
            // For example, a parent at screen (100, 50) with a thick frame and a caption has its
            // client origin at (104, 73). A child rect of (10, 10)-(60, 30) then becomes (114,
            // 83)-(164, 103).
            OffsetRect(r, o.x, o.y);
        }
    }
    return r;
}

POINT ClientOriginLocked(DesktopState& d, const WindowData& w) {
    RECT r = ScreenRectLocked(d, w);
    RECT in = ClientInsets(w.style);
    return {r.left + in.left, r.top + in.top};
}

// A window is visible only if it and every ancestor below the root has WS_VISIBLE. A chain that
// breaks before reaching the root, because a parent can't be found, counts as not visible. The
// root's own style is never checked.
bool VisibleLocked(DesktopState& d, const WindowData& w) {
    const WindowData* p = &w;
    while (p && p->handle != d.root) {
        if (!(p->style & WS_VISIBLE)) return false;
        p = d.Find(p->parent);
    }
    return p != nullptr;
}

// The window's object is looked up under the lock, but the lock is released before the call. This
// lets the handler call back into these desktop functions without deadlock. A window with no
// object, or an unknown handle, gets the standard procedure.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
    Window* obj = nullptr;
    {
        auto l = Lock();
        if (WindowData* w = Desk().Find(hwnd)) obj = w->object;
    }
    if (!obj) return DefWindowProc(hwnd, message, wParam, lParam);
    return obj->Receive(message, wParam, lParam, posted);
}

// --- Window ------------------------------------------------------------------------------

namespace {
// The process the calling thread's new windows belong to (0: this one).
thread_local uint32_t t_windowProcess = 0;
}  // namespace

// Scopes nest: each one saves the calling thread's previous process, and its destructor puts it
// back.
WindowProcessScope::WindowProcessScope(uint32_t processId) : m_previous(t_windowProcess) {
    t_windowProcess = processId;
}

WindowProcessScope::~WindowProcessScope() { t_windowProcess = m_previous; }

Window::Window() = default;

// The observer hears of the object while it is still whole, and modal loops stop using it before
// the window is torn down.
Window::~Window() {
    if (WindowObserver* o = CurrentWindowObserver()) o->Gone(*this);
    DesktopAccess::AbandonModalLoops(*this);
    if (m_hWnd) {
        // The object goes first: the window is destroyed without it.
        {
            // Clearing the object pointer first means DestroyWindow's messages reach DefWindowProc
            // through CallWindow instead of this half-destroyed object. It also means
            // DestroyWindow neither detaches nor deletes it, and its wrong-thread check no longer
            // applies.
            auto l = Lock();
            if (WindowData* w = Desk().Find(m_hWnd)) w->object = nullptr;
        }
        plat::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

// Fails when the object already has a window. Otherwise it records the window, links it and
// attaches the handle before WM_NCCREATE, so the object's handlers already see their own handle.
HWND Window::Create(const CREATESTRUCT& cs) {
    if (m_hWnd) return nullptr;
    HWND h;
    HWND parent;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        if (cs.parent && !d.Find(cs.parent)) {
            SetLastError(kErrorInvalidWindow);
            return nullptr;
        }
        // A child window needs a parent to hang from, so WS_CHILD without a parent is refused.
        if ((cs.style & WS_CHILD) && !cs.parent) {
            SetLastError(kErrorInvalidWindow);
            return nullptr;
        }
        OwnQueue();
        WindowData w;
        w.handle = h = NewHandle(d);
        w.object = this;
        w.className = cs.className;
        w.title = cs.title;
        w.style = cs.style;
        w.exStyle = cs.exStyle;
        if (cs.style & WS_CHILD) {
            w.parent = cs.parent;
            w.id = cs.id;
        } else {
            w.parent = d.root;
            // The owner of a top-level window is always a top-level window.
            HWND o = cs.parent;
            // For a top-level window, cs.parent is climbed through its chain of child windows to
            // reach a top-level window. For example, passing a button inside dialog D makes D the
            // owner.
            while (o) {
                WindowData* ow = d.Find(o);
                if (!ow || !(ow->style & WS_CHILD)) break;
                o = ow->parent;
            }
            w.owner = o;
        }
        // Negative widths and heights are clamped to zero, so the rect is never inverted.
        w.rect = {cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
        w.threadId = ThisThread();
        // The process comes from the innermost WindowProcessScope on this thread, or is the
        // current process when none is open.
        w.processId = t_windowProcess ? t_windowProcess : CurrentProcessId();
        NoteThreadProcessLocked(d, w.threadId, w.processId);
        parent = w.parent;
        auto& stored = d.windows.emplace(h, std::move(w)).first->second;
        // Children go to the bottom, so siblings keep their creation order from first to last; new
        // top-level windows go to the front.
        LinkAfterLocked(d, stored, (cs.style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
        DesktopAccess::Attach(*this, h);
    }
    // A handler returning 0 to WM_NCCREATE or -1 to WM_CREATE refuses the window, and it is
    // destroyed again.
    if (!SendMessage(h, WM_NCCREATE, 0, 0) || SendMessage(h, WM_CREATE, 0, 0) == -1) {
        plat::DestroyWindow(h);
        return nullptr;
    }
    // A WM_CREATE handler may have destroyed the window itself; the caller then gets null, just as
    // if creation had been refused.
    if (!IsWindow(h)) return nullptr;
    if ((cs.style & WS_CHILD) && !(cs.exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, cs.id),
                    reinterpret_cast<LPARAM>(h));
    // A visible new window is queued for its first paint.
    if (cs.style & WS_VISIBLE) InvalidateRect(h, nullptr, true);
    return h;
}


// Returns null both for unknown handles and for windows that have no object.
Window* Window::FromHandle(HWND h) {
    auto l = Lock();
    WindowData* w = Desk().Find(h);
    return w ? w->object : nullptr;
}

// --- Classes and free creation --------------------------------------------------------

void RegisterWindowClass(std::u16string_view className, WindowFactory factory) {
    auto l = Lock();
    // Class names are stored in upper case, so lookups ignore case; registering a name again
    // replaces its factory.
    Desk().factories[ToUpper(className)] = std::move(factory);
}

// When the class is unknown, the factory stays empty, and CreateObjectWindow then makes a plain
// Window.
HWND CreateWindowEx(uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                    uint32_t style, int x, int y, int cx, int cy, HWND parent, int id) {
    WindowFactory factory;
    {
        auto l = Lock();
        auto it = Desk().factories.find(ToUpper(className));
        if (it != Desk().factories.end()) factory = it->second;
    }
    return CreateObjectWindow(
        factory, MakeCreateStruct(exStyle, className, title, style, x, y, cx, cy, parent, id));
}

// --- Destruction -----------------------------------------------------------------------

namespace {

// Collects the window and all of its descendants, each parent before its children, with siblings
// in z-order. The recursion goes as deep as the tree.
void CollectTree(DesktopState& d, HWND h, std::vector<HWND>& out) {
    out.push_back(h);
    for (HWND c = d.Find(h)->firstChild; c; c = d.Find(c)->next) CollectTree(d, c, out);
}

}  // namespace

// Destruction is done in phases, with the lock taken only for the bookkeeping between them.
// Messages are sent without it, because their handlers may call back into this file, including
// into DestroyWindow itself.
bool DestroyWindow(HWND hwnd) {
    std::vector<HWND> tree, owned;
    InputNotes notes;
    HWND parent = nullptr;
    bool notifyParent = false;
    int id = 0;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        WindowData* w = d.Find(hwnd);
        if (!w || hwnd == d.root) {
            SetLastError(kErrorInvalidWindow);
            return false;
        }
        // Only windows with an object are tied to their creating thread; a window with no object
        // can be destroyed from any thread.
        if (w->threadId != ThisThread() && w->object) {
            SetLastError(kErrorWrongThread);
            return false;
        }
        // The `destroying` flag makes nested calls on the same window (for example from its
        // WM_DESTROY handler) succeed without doing anything. It also makes IsWindow report the
        // window as gone from this point on.
        if (w->destroying) return true;
        w->destroying = true;
        for (auto& [h, other] : d.windows)
            if (other.owner == hwnd && !other.destroying) owned.push_back(h);
        // The window is hidden first and then gives up activation, so the next activatable window
        // takes over before any destroy message is sent.
        w->style &= ~WS_VISIBLE;
        ActivateOtherLocked(d, hwnd, notes);
        if (w->style & WS_CHILD) {
            parent = w->parent;
            notifyParent = !(w->exStyle & WS_EX_NOPARENTNOTIFY);
            id = w->id;
        }
        CollectTree(d, hwnd, tree);
    }
    SendInputNotes(notes);
    // Owned top-level windows go before their owner's own messages. Each of them runs its own
    // DestroyWindow from the start.
    for (HWND o : owned) DestroyWindow(o);
    if (notifyParent)
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, id),
                    reinterpret_cast<LPARAM>(hwnd));
    HWND lostCapture = nullptr;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        // Capture and input state that point into the tree are cleared under the lock; the capture
        // loser is told only after the lock is released.
        for (HWND h : tree) {
            if (d.capture == h) {
                lostCapture = h;
                d.capture = nullptr;
            }
            ForgetWindowInputLocked(d, h);
        }
    }
    if (lostCapture) SendMessage(lostCapture, WM_CAPTURECHANGED, 0, 0);
    // WM_DESTROY from the top down, WM_NCDESTROY from the bottom up.
    for (HWND h : tree) SendMessage(h, WM_DESTROY, 0, 0);
    // Working from the deepest windows upward, each window's WM_NCDESTROY is sent before its
    // record is erased. A record already gone, for example destroyed by a handler, is skipped.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        HWND h = *it;
        SendMessage(h, WM_NCDESTROY, 0, 0);
        Window* obj = nullptr;
        {
            auto l = Lock();
            DesktopState& d = Desk();
            WindowData* w = d.Find(h);
            if (!w) continue;
            obj = w->object;
            // Timers, hot keys and posted messages aimed at the handle are dropped, so none of
            // them can reach a later lookup of a dead handle.
            ForgetWindowTimersLocked(d, h);
            std::erase_if(d.hotKeys, [h](const HotKeyData& k) { return k.hwnd == h; });
            for (auto& [tid, q] : d.queues)
                std::erase_if(q->posted, [h](const MSG& m) { return m.hwnd == h; });
            // Children are gone already; unlink from the parent and forget.
            UnlinkLocked(d, *w);
            d.windows.erase(h);
        }
        if (obj) {
            DesktopAccess::Detach(*obj);
            // The flag is read before PostNcDestroy runs, so whatever that hook does doesn't
            // change whether the object is deleted here.
            bool autoDelete = DesktopAccess::AutoDelete(*obj);
            DesktopAccess::PostNcDestroy(*obj);
            if (autoDelete) delete obj;
        }
    }
    return true;
}

// --- The tree ---------------------------------------------------------------------------

HWND GetDesktopWindow() {
    auto l = Lock();
    return Desk().root;
}

// A window that is still being destroyed already counts as gone here, even though the lookups in
// this file still find its record.
bool IsWindow(HWND hwnd) {
    if (!hwnd) return false;
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w && !w->destroying;
}

HWND FindWindow(const char16_t* className, const char16_t* title) {
    return FindWindowEx(nullptr, nullptr, className, title);
}

// Searches only the direct children of `parent` (the root when null), in z-order, skipping windows
// being destroyed. A `childAfter` that isn't a child of that parent gives null.
HWND FindWindowEx(HWND parent, HWND childAfter, const char16_t* className, const char16_t* title) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* p = d.Find(parent ? parent : d.root);
    if (!p) {
        SetLastError(kErrorInvalidWindow);
        return nullptr;
    }
    HWND c = p->firstChild;
    if (childAfter) {
        WindowData* a = d.Find(childAfter);
        if (!a || a->parent != p->handle) return nullptr;
        c = a->next;
    }
    for (; c; c = d.Find(c)->next) {
        const WindowData& w = *d.Find(c);
        if (!w.destroying && TitleMatches(w, className, title)) return c;
    }
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    if (!w) {
        SetLastError(kErrorInvalidWindow);
        return nullptr;
    }
    WindowData* p = d.Find(w->parent);
    switch (relation) {
        // The root has no parent, so for it the first and last siblings are the root itself.
        case GW_HWNDFIRST:
            return p ? p->firstChild : hwnd;
        case GW_HWNDLAST:
            return p ? p->lastChild : hwnd;
        case GW_HWNDNEXT:
            return w->next;
        case GW_HWNDPREV:
            return w->prev;
        case GW_OWNER:
            return w->owner;
        case GW_CHILD:
            return w->firstChild;
        default:
            return nullptr;
    }
}

// A child gets its parent, or null when that parent is the root; a top-level window gets its owner
// instead.
HWND GetParent(HWND hwnd) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    if (!w) {
        SetLastError(kErrorInvalidWindow);
        return nullptr;
    }
    if (w->style & WS_CHILD) return w->parent == d.root ? nullptr : w->parent;
    return w->owner;
}

HWND GetAncestor(HWND hwnd, UINT relation) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    if (!w || hwnd == d.root) return nullptr;
    // GA_PARENT gives the raw parent, which for a top-level window is the root.
    if (relation == GA_PARENT) return w->parent;
    while (w->parent != d.root) w = d.Find(w->parent);
    // GA_ROOTOWNER goes on from the top-level ancestor along owners, for as long as each owner
    // still exists.
    if (relation == GA_ROOTOWNER)
        while (w->owner && d.Find(w->owner)) w = d.Find(w->owner);
    return w->handle;
}

HWND SetParent(HWND child, HWND newParent) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(child);
    if (!w || (newParent && !d.Find(newParent))) {
        SetLastError(kErrorInvalidWindow);
        return nullptr;
    }
    // Returns the previous parent, or null when it was the root. WS_CHILD is left as it was, and
    // the window goes to the front of its new siblings.
    HWND target = newParent ? newParent : d.root;
    // A window cannot become a child of its own descendant.
    for (WindowData* p = d.Find(target); p; p = d.Find(p->parent))
        if (p->handle == child) return nullptr;
    HWND old = w->parent == d.root ? nullptr : w->parent;
    UnlinkLocked(d, *w);
    w->parent = target;
    LinkAfterLocked(d, *w, HWND_TOP);
    return old;
}

// Climbs only through windows that have WS_CHILD, so the first top-level window on the way ends
// the search with false.
bool IsChild(HWND parent, HWND hwnd) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* w = d.Find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return true;
        w = d.Find(w->parent);
    }
    return false;
}

std::u16string GetClassName(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w ? w->className : std::u16string();
}

// For another thread's window, or one with no object, the stored title is returned without any
// message. For this thread's own objects, the text comes from their WM_GETTEXTLENGTH and
// WM_GETTEXT handlers.
std::u16string GetWindowText(HWND hwnd) {
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return {};
        if (w->threadId != ThisThread() || !w->object) return w->title;
    }
    LRESULT n = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    // One extra slot is left for the terminator, and the result is cut to the length reported
    // first. For example, a length of 5 gives a buffer of 6, and a reply of 9 is clamped to 5.
    std::u16string text(size_t(n) + 1, u'\0');
    LRESULT got =
        SendMessage(hwnd, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(std::clamp<LRESULT>(got, 0, n)));
    return text;
}

int GetWindowTextLength(HWND hwnd) {
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return 0;
        // The same split as GetWindowText: the stored title is used for other threads' windows and
        // for those without an object.
        if (w->threadId != ThisThread() || !w->object) return int(w->title.size());
    }
    return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

bool SetWindowText(HWND hwnd, std::u16string_view text) {
    // The copy gives the handler a null-terminated string, which a string_view doesn't guarantee.
    std::u16string copy(text);
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

int GetDlgCtrlID(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    // Top-level windows have no control id, so this returns 0 for them.
    return w && (w->style & WS_CHILD) ? w->id : 0;
}

// Only direct children are searched, and the first one in z-order with the id wins.
HWND GetDlgItem(HWND dialog, int id) {
    auto l = Lock();
    DesktopState& d = Desk();
    WindowData* p = d.Find(dialog);
    if (!p) return nullptr;
    for (HWND c = p->firstChild; c; c = d.Find(c)->next)
        if (d.Find(c)->id == id) return c;
    return nullptr;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            return LONG_PTR(w->style);
        case GWL_EXSTYLE:
            return LONG_PTR(w->exStyle);
        case GWLP_ID:
            return w->id;
        case GWLP_USERDATA:
            return w->userData;
        default:
            return 0;
    }
}

// Returns the old value. An unknown index changes nothing and gives 0. Style changes here only
// store the bits: no message is sent, nothing is relinked and nothing is repainted.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWL_STYLE:
            old = LONG_PTR(w->style);
            w->style = uint32_t(value);
            break;
        case GWL_EXSTYLE:
            old = LONG_PTR(w->exStyle);
            w->exStyle = uint32_t(value);
            break;
        case GWLP_ID:
            old = w->id;
            w->id = int(value);
            break;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            break;
        default:
            break;
    }
    return old;
}

uint32_t GetWindowThreadProcessId(HWND hwnd, uint32_t* processId) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) {
        if (processId) *processId = 0;
        return 0;
    }
    if (processId) *processId = w->processId;
    return w->threadId;
}

// --- State and geometry ---------------------------------------------------------------

bool IsWindowVisible(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w && VisibleLocked(Desk(), *w);
}

bool IsWindowEnabled(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

bool IsIconic(HWND hwnd) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

// Returns whether the window was visible before the call. Commands not listed in the switch simply
// show the window.
bool ShowWindow(HWND hwnd, int command) {
    bool wasVisible, nowVisible;
    InputNotes notes;
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return false;
        const bool wasMinimized = w->style & WS_MINIMIZE;
        wasVisible = w->style & WS_VISIBLE;
        switch (command) {
            case SW_HIDE:
                w->style &= ~WS_VISIBLE;
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                w->style |= WS_VISIBLE | WS_MINIMIZE;
                w->style &= ~WS_MAXIMIZE;
                break;
            case SW_SHOWMAXIMIZED:
                w->style |= WS_VISIBLE | WS_MAXIMIZE;
                w->style &= ~WS_MINIMIZE;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                w->style |= WS_VISIBLE;
                w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                break;
            default:
                w->style |= WS_VISIBLE;
                break;
        }
        nowVisible = w->style & WS_VISIBLE;
        // Hidden or minimised, it gives up activation; restored in front, it
        // takes the focus again.
        if ((wasVisible && !nowVisible) || (!wasMinimized && (w->style & WS_MINIMIZE)))
            ActivateOtherLocked(Desk(), hwnd, notes);
        else if (wasMinimized && !(w->style & WS_MINIMIZE))
            RefocusLocked(Desk(), hwnd, notes);
    }
    SendInputNotes(notes);
    // WM_SHOWWINDOW is sent only when visibility actually changes; a window that has just appeared
    // is also queued for a repaint.
    if (wasVisible != nowVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, nowVisible, 0);
        if (nowVisible) InvalidateRect(hwnd, nullptr, true);
    }
    return wasVisible;
}

// Returns the previous disabled state. `wasDisabled == enable` is true exactly when the state
// changes; for example, enabling a disabled window sends WM_ENABLE, but enabling an enabled one
// doesn't.
bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled;
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return false;
        wasDisabled = w->style & WS_DISABLED;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (wasDisabled == enable) SendMessage(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

// Positions are in the parent's client coordinates. A move keeps the size, and a negative size is
// clamped to zero. The new client size is worked out under the lock, so that WM_SIZE can be sent
// after the lock is released.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool moved = false, sized = false, shown = false, hidden = false;
    RECT client;
    InputNotes notes;
    {
        auto l = Lock();
        DesktopState& d = Desk();
        WindowData* w = d.Find(hwnd);
        if (!w || hwnd == d.root) return false;
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            moved = x != r.left || y != r.top;
            r = {x, y, x + r.Width(), y + r.Height()};
        }
        if (!(flags & SWP_NOSIZE)) {
            sized = std::max(0, cx) != r.Width() || std::max(0, cy) != r.Height();
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        w->rect = r;
        if (!(flags & SWP_NOZORDER)) {
            // HWND_TOPMOST and HWND_NOTOPMOST only set or clear the style; the window is then
            // linked as HWND_TOP, and LinkAfterLocked keeps non-topmost windows below the topmost
            // ones.
            if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
            HWND after = insertAfter;
            if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) after = HWND_TOP;
            // Linking a window after itself would corrupt the sibling list, so that case leaves
            // the z-order as it is.
            if (after != hwnd) {
                UnlinkLocked(d, *w);
                LinkAfterLocked(d, *w, after);
            }
        }
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
            ActivateOtherLocked(d, hwnd, notes);
        }
        RECT in = ClientInsets(w->style);
        client = {0, 0, std::max(0, r.Width() - in.left - in.right),
                  std::max(0, r.Height() - in.top - in.bottom)};
    }
    SendInputNotes(notes);
    if (shown || hidden) SendMessage(hwnd, WM_SHOWWINDOW, shown, 0);
    if (moved) {
        POINT o;
        {
            // The rect is read again, because a WM_SHOWWINDOW handler may have moved or destroyed
            // the window; when it is gone, the call still succeeds.
            auto l = Lock();
            WindowData* w = Desk().Find(hwnd);
            if (!w) return true;
            o = {w->rect.left, w->rect.top};
        }
        // The position sent is the top-left of the window rect in parent coordinates, not the
        // client origin.
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
    }
    if (sized) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    if (!(flags & SWP_NOREDRAW) && (moved || sized || shown)) InvalidateRect(hwnd, nullptr, true);
    return true;
}

// HWND_TOP is ignored here, since SWP_NOZORDER leaves the z-order alone.
bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint) {
    return SetWindowPos(hwnd, HWND_TOP, x, y, cx, cy,
                        SWP_NOZORDER | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

// With SWP_NOMOVE and SWP_NOSIZE, only the z-order changes, and the zero coordinates are ignored.
bool BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool GetWindowRect(HWND hwnd, RECT& rect) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return false;
    rect = ScreenRectLocked(Desk(), *w);
    return true;
}

// The client rect always starts at (0, 0). For example, a 200x100 window with a thick frame and a
// caption gives 192x73; sizes smaller than the insets give zero.
bool GetClientRect(HWND hwnd, RECT& rect) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return false;
    RECT in = ClientInsets(w->style);
    rect = {0, 0, std::max(0, w->rect.Width() - in.left - in.right),
            std::max(0, w->rect.Height() - in.top - in.bottom)};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT& pt) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return false;
    POINT o = ClientOriginLocked(Desk(), *w);
    pt.x += o.x;
    pt.y += o.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT& pt) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w) return false;
    POINT o = ClientOriginLocked(Desk(), *w);
    pt.x -= o.x;
    pt.y -= o.y;
    return true;
}

// Expresses the window's rect in the client coordinates of `of`; the size stays the same.
bool GetWindowRectIn(HWND hwnd, HWND of, RECT& rect) {
    if (!GetWindowRect(hwnd, rect)) return false;
    POINT topLeft{rect.left, rect.top};
    if (!ScreenToClient(of, topLeft)) return false;
    OffsetRect(rect, topLeft.x - rect.left, topLeft.y - rect.top);
    return true;
}

bool SetWindowRgn(HWND hwnd, const Region* region, bool redraw) {
    {
        auto l = Lock();
        WindowData* w = Desk().Find(hwnd);
        if (!w) return false;
        // The region is copied, and a null region removes the window's region.
        if (region)
            w->region = *region;
        else
            w->region.reset();
    }
    if (redraw) InvalidateRect(hwnd, nullptr, true);
    return true;
}

bool GetWindowRgn(HWND hwnd, Region& region) {
    auto l = Lock();
    WindowData* w = Desk().Find(hwnd);
    if (!w || !w->region) return false;
    region = *w->region;
    return true;
}

// --- The standard procedure ---------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A message the frame handling answers returns that answer here, and the switch below is
    // skipped.
    if (LRESULT framed = 0; DefFrameMessage(hwnd, message, wParam, lParam, framed)) return framed;
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_SETTEXT: {
            auto l = Lock();
            WindowData* w = Desk().Find(hwnd);
            if (!w) return 0;
            // A null text sets an empty title.
            w->title = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
            return 1;
        }
        case WM_GETTEXT: {
            auto l = Lock();
            WindowData* w = Desk().Find(hwnd);
            if (!w || wParam == 0 || !lParam) return 0;
            auto* buf = reinterpret_cast<char16_t*>(lParam);
            // wParam is the buffer size including the terminator. For example, the title "Hello"
            // with wParam 3 copies two characters and returns 2.
            size_t n = std::min(w->title.size(), size_t(wParam) - 1);
            std::copy_n(w->title.data(), n, buf);
            buf[n] = u'\0';
            return LRESULT(n);
        }
        case WM_GETTEXTLENGTH: {
            auto l = Lock();
            WindowData* w = Desk().Find(hwnd);
            return w ? LRESULT(w->title.size()) : 0;
        }
        case WM_SETICON:
        case WM_GETICON: {
            auto l = Lock();
            WindowData* w = Desk().Find(hwnd);
            if (!w || (wParam != ICON_SMALL && wParam != ICON_BIG)) return 0;
            // Only ICON_SMALL and ICON_BIG are kept. Both messages return the previous icon, and
            // WM_SETICON also replaces it.
            HICON& icon = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
            HICON previous = icon;
            if (message == WM_SETICON) icon = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND: {
            // The window menu's and the task bar's commands.
            constexpr WPARAM kMinimize = 0xF020, kClose = 0xF060, kRestore = 0xF120;
            // The low four bits of the command are masked off, so SC_SIZE + 1 .. + 8 all compare
            // as their base command.
            const WPARAM command = wParam & 0xFFF0;
            if (command == kMinimize) ShowWindow(hwnd, SW_MINIMIZE);
            if (command == kRestore) ShowWindow(hwnd, SW_RESTORE);
            if (command == kClose) SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, ps);
            EndPaint(hwnd, ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            return 1;  // HTCLIENT
        case WM_MOUSEACTIVATE:
            return 1;  // MA_ACTIVATE
        case WM_MOUSEWHEEL: {
            // Up the parents until one scrolls.
            HWND parent = nullptr;
            {
                auto l = Lock();
                WindowData* w = Desk().Find(hwnd);
                if (w && (w->style & WS_CHILD)) parent = w->parent;
            }
            // Each parent's own DefWindowProc passes the message on the same way, so the wheel
            // climbs until some handler returns non-zero or a top-level window returns 0.
            return parent ? SendMessage(parent, message, wParam, lParam) : 0;
        }
        default:
            return 0;
    }
}

}  // namespace plat
