// The user's mouse and keyboard on the simulated desktop, as the system
// delivers them: a button press goes to the window that has the capture or
// else to the deepest window under the cursor, asks it where it was hit
// (client area or frame), activates its top-level window, and arrives in
// client coordinates; keys go to the window with the keyboard focus, and a
// registered hot key to the window that registered it.
#pragma once

#include <functional>
#include <string_view>

#include "platform/window/Window.h"
#include "tools/desktop/KeyNames.h"

namespace qndesk {

class UserInput {
public:
    // `settle` waits until the thread owning the window has handled what was
    // posted to it, so that each step sees the effects of the one before.
    explicit UserInput(std::function<void(plat::HWND)> settle) : m_settle(std::move(settle)) {}

    void MoveTo(plat::POINT screen);
    // `second` marks the second press of a double click (WM_LBUTTONDBLCLK).
    void Press(plat::POINT screen, bool right, bool second = false);
    void Release(plat::POINT screen, bool right);
    void Click(plat::POINT screen, bool right = false);
    void DoubleClick(plat::POINT screen);
    // The wheel turned by `notches` (away from the user: positive), to the
    // window under the cursor.
    void Wheel(plat::POINT screen, int notches);
    // False when nothing could take the key (no focus, no foreground window).
    bool Key(const KeyCombo& key);
    bool Type(std::u16string_view text);
    // Where keys go: the focus, else the foreground window.
    static plat::HWND KeyTarget();

private:
    plat::HWND MouseTarget(plat::POINT screen) const;
    void Activate(plat::HWND target);
    void Post(plat::HWND target, plat::UINT clientMsg, plat::UINT ncMsg, plat::WPARAM flags,
              plat::POINT screen);
    void Settle(plat::HWND h) {
        if (m_settle && h) m_settle(h);
    }

    std::function<void(plat::HWND)> m_settle;
};

}  // namespace qndesk
