// What a script names: a window by title, class or one of the names of the
// product's windows (login, book, card, settings, progress, about, msgbox,
// tip), the compose window opened last (compose) and the address button on it
// (button); a control of a window as WINDOW/N (a skinned control's number or a
// child window's id), a row of a list or tree as WINDOW/N:TEXT, a compose
// window's fields as compose/To, compose/Cc, compose/Bcc, compose/Subject and
// compose/Body, and the login window's boxes as login/account and
// login/password.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "tools/desktop/DesktopSession.h"

namespace qndesk {

struct Target {
    std::string name;
    plat::HWND window = nullptr;  // the named window
    plat::HWND child = nullptr;   // a child window (field, list, tree), when named
    bool windowless = false;      // a skinned control of `window`
    int controlId = 0;
    plat::RECT controlRect{};  // its place in `window`'s client area
    int row = -1;              // a row of `child`
};

class Targets {
public:
    // `productThread` gives the monitor's thread while it runs (null before).
    Targets(DesktopSession& session, std::function<ProgramThread*()> productThread)
        : m_session(session), m_productThread(std::move(productThread)) {}

    // A window of that name, title or class; visible ones first, hidden ones
    // only when `visibleOnly` is false. Null when there is none.
    plat::HWND FindWindowNamed(const std::string& name, bool visibleOnly);
    // The product name of a window ("book", "login"...), empty for others.
    std::string NameOf(plat::HWND hwnd);

    bool Resolve(const std::string& name, Target& out, std::string& error);
    // The screen point a click on the target goes to: the centre of the window,
    // control or row (a row is scrolled into view first).
    bool ClickPoint(Target& target, plat::POINT& screen, std::string& error);
    bool Text(const Target& target, std::vector<std::u16string>& lines, std::string& error);
    bool Rows(const Target& target, std::vector<std::u16string>& lines, std::string& error);

private:
    // Runs `work` on the thread owning the window (directly when it has none of ours).
    void OnOwner(plat::HWND hwnd, const std::function<void()>& work);

    DesktopSession& m_session;
    std::function<ProgramThread*()> m_productThread;
};

}  // namespace qndesk
