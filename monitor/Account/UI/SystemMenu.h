// The system menu of the account windows: "还原(&R)" and "最小化(&N)" put at the
// top of a dialog's own "移动(&M)" and "关闭(&C)". The desktop draws no system
// menu, so a window keeps its items and answers their commands itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/Window.h"

struct SystemMenuItem {
    const char16_t* text;
    plat::WPARAM command;  // SC_RESTORE, SC_MINIMIZE, SC_MOVE, SC_CLOSE
    bool enabled = true;
};

std::vector<SystemMenuItem> AccountSystemMenu();

// The window style that gives a window its minimise box.
constexpr uint32_t kMinimizeBoxStyle = 0x00020000;  // WS_MINIMIZEBOX
