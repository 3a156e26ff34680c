// Handling what waits in the calling thread's queue, the same on every
// window system.
#include "platform/window/Window.h"

namespace plat {

bool PumpWaitingMessages() {
    MSG msg;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    return true;
}

}  // namespace plat
