#include "support/win/SystemInput.h"

// The system's header after the layer's, whose names it would otherwise take.
#include <windows.h>

namespace qntest {

bool ClickWithSystemInput(plat::POINT screen) {
    if (!::SetCursorPos(screen.x, screen.y)) return false;
    INPUT presses[2] = {};
    presses[0].type = presses[1].type = INPUT_MOUSE;
    presses[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    presses[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return ::SendInput(2, presses, sizeof(INPUT)) == 2;
}

}  // namespace qntest
