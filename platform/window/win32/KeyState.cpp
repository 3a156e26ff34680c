// Which keys are down: the system's keyboard state. Whoever plays the user
// inside this program sets the modifiers of the calling thread's state.
#include "platform/window/KeyState.h"
#include "platform/window/win32/User32.h"

namespace plat {

int16_t GetKeyState(int virtualKey) { return ::GetKeyState(virtualKey); }

void SetKeyState(int virtualKey, bool down) {
    BYTE keys[256];
    if (!::GetKeyboardState(keys)) return;
    keys[virtualKey & 0xFF] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

void ResetKeyState() {
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
}

}  // namespace plat
