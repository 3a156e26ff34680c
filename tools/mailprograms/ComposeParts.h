// The windows a mail program's compose window is made of, as a person sees and
// uses them: panels, captions, buttons, tool bars and edit fields that take
// the mouse and the keyboard. Their class names and titles are the program's
// own (the detection and the recipient writer look at those); what they show
// is kept apart, since many of them have an empty title.
#pragma once

#include <string>

#include "platform/window/sim/Edit.h"
#include "platform/window/Window.h"
#include "platform/draw/Gdi.h"

namespace mailprog {

enum class PartLook {
    Panel,    // a plain area in the program's colour
    Caption,  // a text on the area's colour
    Button,   // a push button with its caption
    Toolbar,  // a strip of tool buttons, named in the shown text, "|"-separated
    Ribbon,   // Outlook's ribbon: tabs above groups of commands
    Hidden,   // a window that draws nothing of its own (markers, holders)
};

struct PartStyle {
    PartLook look = PartLook::Panel;
    plat::COLORREF background = plat::RGB(240, 240, 240);
    std::u16string shown;  // what is drawn, when it differs from the title
};

// A window of another program; it keeps a record of what it gets when asked.
class ForeignWindow : public plat::Window {
public:
    explicit ForeignWindow(PartStyle style) : m_style(std::move(style)) { SetAutoDelete(true); }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Paint();
    PartStyle m_style;
};

// An edit field of another program: the standard edit messages, plus what a
// person does with it: a click puts the focus and the caret in it, characters
// are typed at the caret, Backspace, Delete and the arrow keys work.
class ForeignEdit : public plat::Window {
public:
    explicit ForeignEdit(bool multiline) : m_multiline(multiline) { SetAutoDelete(true); }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void TypeChar(char16_t c);
    void Key(plat::UINT vk);
    void Replace(std::u16string_view text);
    void Select(int start, int end);
    void Paint();
    plat::EditBehavior m_edit;
    bool m_multiline;
};

}  // namespace mailprog
