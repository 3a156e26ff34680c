#include "tools/winstandins/StandInParts.h"

#include "platform/Text.h"
#include "platform/Time.h"
#include "tools/winstandins/SystemFields.h"

namespace standin {

using namespace plat;
using mailprog::Field;
using mailprog::PartStyle;

namespace {

// Edit control styles (the layer names only the window styles).
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t SS_CENTERIMAGE = 0x0200;
constexpr uint32_t DS_CONTROL = 0x0400;
constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

// The system's own controls the programs use under these names.
bool IsSystemControl(std::u16string_view cls) {
    return EqualsNoCase(cls, u"Button") || EqualsNoCase(cls, u"Static") ||
           EqualsNoCase(cls, u"#32770");
}

// A window of ours under the program's class name, made by the factory the
// layer keeps for that class (the part's look differs from window to window,
// so the factory is set anew for each).
HWND CreatePart(WindowFactory make, uint32_t exStyle, std::u16string_view cls,
                std::u16string_view title, uint32_t style, const RECT& r, HWND parent, int id) {
    RegisterWindowClass(cls, std::move(make));
    return CreateWindowEx(exStyle, cls, title, style, r.left, r.top, r.Width(), r.Height(), parent,
                          id);
}

}  // namespace

LRESULT ComposeFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_STANDIN_REPORT:
            if (m_report) m_report();
            return 1;
        case WM_STANDIN_STALL:
            plat::Sleep(uint32_t(wParam));
            return 0;
        case WM_CLOSE:
            if (m_report) m_report();
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        default:
            break;
    }
    return ForeignWindow::WindowProc(message, wParam, lParam);
}

// Shown by the program once its parts stand: whoever finds the window visible
// finds its fields too.
HWND SystemPartMaker::MakeTop(std::u16string_view cls, std::u16string_view title, const RECT& rect,
                              const PartStyle& style) {
    HWND h = CreatePart([style, report = m_report] { return new ComposeFrame(style, report); }, 0,
                        cls, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect, nullptr, 0);
    if (!h) return nullptr;
    // The layout is made for a client area of that size: the system's frame
    // and caption are added around it.
    const SIZE want = mailprog::TopClientSize(rect);
    RECT window, client;
    GetWindowRect(h, window);
    GetClientRect(h, client);
    MoveWindow(h, rect.left, rect.top, window.Width() + want.cx - client.Width(),
               window.Height() + want.cy - client.Height(), false);
    return h;
}

HWND SystemPartMaker::Make(HWND parent, std::u16string_view cls, std::u16string_view title,
                           const RECT& r, bool visible, const PartStyle& style, Field field,
                           int id) {
    if (!parent) return MakeTop(cls, title, r, style);
    const uint32_t shown = visible ? WS_VISIBLE : 0;
    HWND h = nullptr;
    if (field != Field::None) {
        // The system's edit control (or the program's class made of it).
        const uint32_t kind = field == Field::Body
                                  ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL
                                  : ES_AUTOHSCROLL;
        h = CreateWindowEx(WS_EX_CLIENTEDGE, cls, title, WS_CHILD | WS_TABSTOP | shown | kind,
                           r.left, r.top, r.Width(), r.Height(), parent, id);
    } else if (IsSystemControl(cls)) {
        uint32_t extra = 0, exStyle = 0;
        if (EqualsNoCase(cls, u"Static")) extra = SS_CENTERIMAGE;
        if (EqualsNoCase(cls, u"Button")) extra = WS_TABSTOP;
        if (EqualsNoCase(cls, u"#32770")) {
            extra = DS_CONTROL | WS_CLIPCHILDREN;
            exStyle = WS_EX_CONTROLPARENT;
        }
        h = CreateWindowEx(exStyle, cls, title, WS_CHILD | shown | extra, r.left, r.top, r.Width(),
                           r.Height(), parent, id);
    } else {
        return CreatePart([style] { return new mailprog::ForeignWindow(style); }, 0, cls, title,
                          WS_CHILD | WS_CLIPSIBLINGS | shown, r, parent, id);
    }
    if (h) SendMessage(h, WM_SETFONT, FieldFont(), 0);
    return h;
}

}  // namespace standin
