/*
 * Turns mouse and keyboard actions given in screen coordinates into posted window messages, routed
 * the way the system routes real input. A mouse action picks its target: the capture window if
 * there is one, else the window under the point. Post then asks the target's hit test whether to
 * send the client or the frame (non-client) form of the message. A press first activates the
 * top-level window unless the target declines. Key and text input go to the focus window, with
 * modifier key state held down around the posted messages. Each action ends with Settle, so the
 * owning thread has handled it before the next one starts.
 */
#include "tools/desktop/UserInput.h"

#include "platform/window/TestDesktop.h"
#include "platform/window/KeyState.h"
#include "platform/window/WindowDefs.h"

namespace qndesk {

using namespace plat;

namespace {

// The two WM_MOUSEACTIVATE answers that decline activation.
constexpr LRESULT MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;

// Converts a screen point to the window's client coordinates and packs x and y into the low and
// high words.
LPARAM ClientPoint(HWND h, POINT screen) {
    ScreenToClient(h, screen);
    return MAKELPARAM(screen.x, screen.y);
}

// A negative GetKeyState means the key is down; mouse messages carry these as MK_ flags.
WPARAM KeyFlags() {
    WPARAM f = 0;
    if (GetKeyState(VK_SHIFT) < 0) f |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) f |= MK_CONTROL;
    return f;
}

}  // namespace

HWND UserInput::MouseTarget(POINT screen) const {
    // A window holding the capture gets all mouse input wherever the cursor is.
    if (HWND c = GetCapture()) return c;
    return WindowFromPoint(screen);
}

// The keys go to the focus of the thread in front.
HWND UserInput::KeyTarget() { return GetInputFocus(); }

// A press brings its top-level window to the front, unless the window asks
// not to be activated (menus, drop-down lists); either way the click is the
// user's input to the window's process.
void UserInput::Activate(HWND target) {
    HWND top = GetAncestor(target, GA_ROOT);
    // Nothing to do when the top-level window is already in front, so repeated clicks in one
    // window do not re-activate it.
    if (!top || top == GetForegroundWindow()) return;
    LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), 0);
    if (ma == MA_NOACTIVATE || ma == MA_NOACTIVATEANDEAT) return;
    ActivateByUser(top);
    // Settled before the button message is posted, so the window sees its activation first.
    Settle(top);
}

void UserInput::Post(HWND target, UINT clientMsg, UINT ncMsg, WPARAM flags, POINT screen) {
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // A window holding the capture, or a message with no frame form (the right button), always
    // gets the client message.
    if (hit == HTCLIENT || hit == HTTRANSPARENT || GetCapture() == target || !ncMsg)
        PostMessage(target, clientMsg, flags, ClientPoint(target, screen));
    else
        PostMessage(target, ncMsg, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
    Settle(target);
}

void UserInput::MoveTo(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    HWND target = MouseTarget(screen);
    if (!target) return;
    Post(target, WM_MOUSEMOVE, WM_NCMOUSEMOVE, KeyFlags(), screen);
}

// Moves first so the target sees a WM_MOUSEMOVE before the press.
void UserInput::Press(POINT screen, bool right, bool second) {
    MoveTo(screen);
    HWND target = MouseTarget(screen);
    if (!target) return;
    NoteUserInput(target);
    if (!GetCapture() && !second) Activate(target);
    // Activation runs the window's own code, so the target may be gone by now.
    if (!IsWindow(target)) return;
    // Only a second left press becomes a double click; a second right press stays a plain press.
    if (second && !right)
        Post(target, WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK, KeyFlags() | MK_LBUTTON, screen);
    else
        Post(target, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? 0u : UINT(WM_NCLBUTTONDOWN),
             KeyFlags() | (right ? MK_RBUTTON : MK_LBUTTON), screen);
}

void UserInput::Release(POINT screen, bool right) {
    SetCursorPos(screen.x, screen.y);
    HWND target = MouseTarget(screen);
    if (!target) return;
    Post(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, right ? 0u : UINT(WM_NCLBUTTONUP), KeyFlags(),
         screen);
}

void UserInput::Click(POINT screen, bool right) {
    Press(screen, right);
    Release(screen, right);
}

// Produces down, up, double-click, up, which is the order a real double click delivers.
void UserInput::DoubleClick(POINT screen) {
    Click(screen);
    Press(screen, false, true);
    Release(screen, false);
}

void UserInput::Wheel(POINT screen, int notches) {
    SetCursorPos(screen.x, screen.y);
    HWND target = MouseTarget(screen);
    if (!target || !notches) return;
    NoteUserInput(target);
    constexpr int kWheelDelta = 120;
    // 120 per notch, so 3 notches put 360 in the high word. Unlike button messages, the point
    // stays in screen coordinates.
    PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(int(KeyFlags()), notches * kWheelDelta),
                MAKELPARAM(screen.x, screen.y));
    Settle(target);
}

bool UserInput::Key(const KeyCombo& key) {
    // A registered combination is the system's: it never reaches a window's keys.
    if ((key.modifiers & (MOD_CONTROL | MOD_ALT | MOD_WIN)) && PressHotKey(key.modifiers, key.vk)) {
        return true;
    }
    HWND target = KeyTarget();
    if (!target) return false;
    NoteUserInput(target);
    bool ctrl = key.modifiers & MOD_CONTROL, alt = key.modifiers & MOD_ALT,
         shift = key.modifiers & MOD_SHIFT;
    // Modifiers are marked down before posting, so GetKeyState in the target's handlers sees them.
    // They are released in reverse order only after Settle, once those handlers have run.
    if (ctrl) SetKeyState(VK_CONTROL, true);
    if (alt) SetKeyState(VK_MENU, true);
    if (shift) SetKeyState(VK_SHIFT, true);
    // Alt without Ctrl takes the system-key path, and on that path only the key-down is posted.
    if (alt && !ctrl) {
        PostMessage(target, WM_SYSKEYDOWN, key.vk, kKeyAltDown);
    } else {
        PostMessage(target, WM_KEYDOWN, key.vk, 0);
        // What the system's translation makes of Ctrl and a letter.
        if (ctrl && key.vk >= 'A' && key.vk <= 'Z')
            PostMessage(target, WM_CHAR, key.vk - 'A' + 1, 0);
        PostMessage(target, WM_KEYUP, key.vk, 0);
    }
    Settle(target);
    if (shift) SetKeyState(VK_SHIFT, false);
    if (alt) SetKeyState(VK_MENU, false);
    if (ctrl) SetKeyState(VK_CONTROL, false);
    return true;
}

bool UserInput::Type(std::u16string_view text) {
    HWND target = KeyTarget();
    if (!target) return false;
    NoteUserInput(target);
    // One WM_CHAR per UTF-16 unit, so a character outside the BMP arrives as two surrogate
    // messages; no key-down or key-up is posted.
    for (char16_t c : text) PostMessage(target, WM_CHAR, c, 0);
    Settle(target);
    return true;
}

}  // namespace qndesk
