// The edit fields of a mail program's compose window on the simulated
// desktop, which take the mouse and the keyboard as a person uses them (the
// other parts are ForeignWindow.h's).
#pragma once

#include <string>

#include "platform/draw/Gdi.h"
#include "platform/window/Window.h"
#include "platform/testing/Edit.h"

namespace mailprog {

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
