// The simulated desktop in a real window of the X display, at 1:1: repainted
// as the simulated windows change, with the mouse and the keyboard passed in
// (typed and input-method text, pasted text with Ctrl+V, and the keys and
// combinations, hot keys included).
#pragma once

#include <atomic>
#include <string>

#include "tools/desktop/DesktopSession.h"
#include "tools/desktop/UserInput.h"

namespace qndesk {

class Viewer {
public:
    Viewer(DesktopSession& session, UserInput& input) : m_session(session), m_input(input) {}
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // False, with the reason, when no window can be opened (no display).
    bool Open(std::string& error);
    // Shows the desktop until the window is closed or `stop` is set.
    void Run(const std::atomic<bool>& stop);

private:
    void Present();
    bool HandleEvents();

    DesktopSession& m_session;
    UserInput& m_input;
    struct Sdl;
    Sdl* m_sdl = nullptr;
};

}  // namespace qndesk
