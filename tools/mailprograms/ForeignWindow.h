// A window of another mail program as a person sees it: panels, captions,
// buttons, tool bars and Outlook's ribbon, drawn in the program's colours.
// Their class names and titles are the program's own (the detection and the
// recipient writer look at those); what they show is kept apart, since many
// of them have an empty title.
#pragma once

#include "platform/draw/Gdi.h"
#include "platform/window/Window.h"
#include "tools/mailprograms/ComposeLayouts.h"

namespace mailprog {

// The font the parts write with.
const plat::Font& PartFont();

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

}  // namespace mailprog
