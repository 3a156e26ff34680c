// A tooltip with one tool whose rectangle and text follow what is hovered: the
// frame's hovered control, or a text a list or tree had to cut. It shows after
// the mouse rests half a second inside the tool, and hides when the mouse
// leaves, a button is pressed, or after five seconds. The window that owns
// the tool hears of the mouse only while it is over that window, so the tip
// also watches the cursor itself while it waits or shows.
#pragma once

#include <string>

#include "monitor/Controls/Wnd.h"
#include "platform/Region.h"

class CSkinToolTip : public CWnd {
public:
    bool Create(plat::HWND owner);
    // The rectangle is in the owner's client coordinates; an empty text hides.
    void SetTool(const plat::RECT& rect, std::u16string_view text);
    void RelayEvent(const plat::MSG& msg);

    bool IsShown() const;
    const std::u16string& Text() const { return m_text; }
    const plat::RECT& ToolRect() const { return m_rect; }

    static constexpr uint32_t kShowDelayMs = 500, kHideAfterMs = 5000, kWatchMs = 100;

protected:
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Show();
    void Hide();
    // The cursor is over the owner (not a window on top of it), inside the tool.
    bool CursorInTool() const;

    plat::HWND m_owner = nullptr;
    plat::RECT m_rect;
    std::u16string m_text;
    bool m_pending = false;
};
