// The notifications between the skinned frames, their child controls and
// their owners; the private message numbers are in Messages.h.
#pragma once

#include "monitor/Contracts/Messages.h"
#include "platform/window/Window.h"

// Events of WM_EX_CHILDNOTIFY.
enum : plat::WPARAM {
    kChildTextChanged = 0,
    kChildSelectionChanged = 1,
    kChildTab = 2,
    kChildShiftTab = 3,
    kChildValueChanged = 4,
};

// Tree and list notifications (WM_NOTIFY), with the system's codes.
struct NMHDR {
    plat::HWND hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    int code = 0;
};
enum : int {
    NM_CLICK = -2,
    NM_DBLCLK = -3,
    NM_RCLICK = -5,
    NM_SETFOCUS = -7,
    NM_KILLFOCUS = -8,
    TVN_SELCHANGED = -402,
    TVN_ITEMEXPANDED = -406,
    LVN_ITEMCHANGED = -101,
    HDN_ITEMCLICK = -302,
    DTN_DATETIMECHANGE = -759,
};
