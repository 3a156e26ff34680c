// Key names as a script or a person writes them: "Enter", "Escape", "Tab",
// "Backspace", "Delete", "Down", "F5", "A", and combinations such as
// "Ctrl+Alt+K" or "Shift+Tab".
#pragma once

#include <optional>
#include <string_view>

#include "platform/window/Window.h"

namespace qndesk {

struct KeyCombo {
    plat::UINT modifiers = 0;  // MOD_CONTROL, MOD_ALT, MOD_SHIFT, MOD_WIN
    plat::UINT vk = 0;
};

// Nothing when a part names no key or the modifiers stand alone.
std::optional<KeyCombo> ParseKeyCombo(std::string_view text);

}  // namespace qndesk
