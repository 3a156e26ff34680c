/*
 * Builds a new list of the four system menu items, all enabled, with close last.
 */
#include "monitor/Account/UI/SystemMenu.h"

#include "platform/window/WindowDefs.h"

std::vector<SystemMenuItem> AccountSystemMenu() {
    return {{u"还原(&R)", plat::SC_RESTORE},
            {u"最小化(&N)", plat::SC_MINIMIZE},
            {u"移动(&M)", plat::SC_MOVE},
            {u"关闭(&C)\tAlt+F4", plat::SC_CLOSE}};
}
