// The shell's task bar along the bottom of the screen: a launcher that opens a
// compose window of any supported mail program from a small menu, a button
// per open window (its small icon and title) that brings it to the front,
// and the time. It lives on the "explorer.exe" thread.
#pragma once

#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "tools/desktop/DesktopSession.h"

namespace qndesk {

class LauncherMenu;

class Taskbar : public plat::Window {
public:
    Taskbar(DesktopSession& session, uint32_t pid);
    ~Taskbar() override;

    // The launcher menu while it is open (null otherwise), and where one of its
    // items is on the screen.
    plat::HWND OpenMenu() const;
    bool MenuItemRect(std::u16string_view caption, plat::RECT& screen) const;

    // What the launcher offers: the caption and the request behind it.
    struct Entry {
        std::u16string caption;
        ComposeRequest request;
    };
    static const std::vector<Entry>& Entries();
    // Takes in the windows now open (done twice a second by its timer).
    void Refresh();

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    struct Task {
        plat::HWND hwnd;
        std::u16string title;
        plat::HICON icon;  // the window's small icon, drawn at the left of its button
        plat::RECT rect;
        bool flashing = false;  // refused the front: it asks for attention
        bool operator==(const Task& o) const {
            return hwnd == o.hwnd && title == o.title && icon == o.icon && flashing == o.flashing;
        }
    };
    plat::HICON SmallIconOf(plat::HWND hwnd) const;
    void Paint();
    void OnClick(int x, int y);
    void Launch(size_t entry);

    DesktopSession& m_session;
    std::vector<Task> m_tasks;
    std::unique_ptr<LauncherMenu> m_menu;
    plat::HWND m_foregroundAtMenu = nullptr;
    plat::HWND m_shownForeground = nullptr;
    std::u16string m_clock;
    friend class LauncherMenu;
};

}  // namespace qndesk
