// The parts of a stand-in mail program's compose window on the system's
// window manager: the system's own controls where the program uses them
// ("Button", "Static", the dialog "#32770", the edit fields), windows of ours
// drawn as the program draws them for the rest, and the compose window itself,
// which reports its fields when asked and when it closes.
#pragma once

#include <functional>

#include "tools/mailprograms/ComposeLayouts.h"
#include "tools/mailprograms/ForeignWindow.h"
#include "tools/winstandins/ReportMessage.h"

namespace standin {

// The compose window: a drawn panel that calls `report` on WM_STANDIN_REPORT
// and before it closes, stops answering on WM_STANDIN_STALL, and ends the
// program's loop when it is gone.
class ComposeFrame : public mailprog::ForeignWindow {
public:
    ComposeFrame(mailprog::PartStyle style, std::function<void()> report)
        : ForeignWindow(std::move(style)), m_report(std::move(report)) {}

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    std::function<void()> m_report;
};

class SystemPartMaker : public mailprog::PartMaker {
public:
    explicit SystemPartMaker(std::function<void()> report) : m_report(std::move(report)) {}

    plat::HWND Make(plat::HWND parent, std::u16string_view cls, std::u16string_view title,
                    const plat::RECT& rect, bool visible, const mailprog::PartStyle& style,
                    mailprog::Field field, int id) override;

private:
    plat::HWND MakeTop(std::u16string_view cls, std::u16string_view title, const plat::RECT& rect,
                       const mailprog::PartStyle& style);
    std::function<void()> m_report;
};

}  // namespace standin
