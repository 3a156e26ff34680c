// The monitor's dialog templates: the numbers its windows are created from,
// with their initial size, styles and caption. The skinned windows draw their
// own frame, so none has a system caption or border.
#include <mutex>

#include "monitor/Contracts/TemplateIds.h"
#include "monitor/Controls/Wnd.h"
#include "platform/window/DialogTemplate.h"

using namespace plat;

void RegisterMonitorDialogTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        const uint32_t popup = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
        const uint32_t page = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        const DialogTemplate templates[] = {
            {IDD_CARD, 528, 424, popup, 0, u"联系人卡片"},
            {IDD_CARD_BASE, 390, 330, page, 0, u""},
            {IDD_CARD_DETAIL, 390, 330, page, 0, u""},
            {IDD_CARD_COMPANY, 390, 330, page, 0, u""},
            {IDD_CARD_FAMILY, 390, 330, page, 0, u""},
            {IDD_CARD_DEMO, 390, 330, page, 0, u""},
            // The address book is an overlapped window of its own.
            {IDD_ADDRESSBOOK, 1020, 644, WS_OVERLAPPED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU, 0,
             u"Quillnet企业邮箱通讯录"},
            {IDD_ABOUT, 330, 160, popup, 0, u"关于Quillnet"},
            {IDD_BUBBLETIP, 220, 130, popup, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u""},
            {IDD_LOGIN, 330, 230, popup, 0, u"Quillnet通讯录同步插件"},
            {IDD_MSGBOX, 250, 130, popup, WS_EX_TOPMOST, u"提示"},
            {IDD_SRVSET, 330, 300, popup, 0, u"服务器设置"},
            {IDD_PROGRESS, 290, 140, popup, 0, u"同步web联系人"},
            {IDD_NULLDLG, 10, 10, WS_POPUP, WS_EX_TOOLWINDOW, u"AB_NULLDLG"},
            // A child of another program's window: WM_PARENTNOTIFY would be
            // sent to that program, and wait for it, as the button comes and goes.
            {IDD_ADDRESSBTN, 23, 23, WS_CHILD | WS_CLIPSIBLINGS, WS_EX_NOPARENTNOTIFY, u"KX联系人"},
        };
        for (const auto& t : templates) RegisterDialogTemplate(t);
    });
}
