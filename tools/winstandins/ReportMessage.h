// The private messages of a stand-in mail program's compose window. It
// answers the first by writing its fields' report (with 1, once the file is
// written, so that a send returns after it).
#pragma once

#include "platform/window/Window.h"

namespace standin {

inline constexpr plat::UINT WM_STANDIN_REPORT = plat::WM_APP + 0x26;
// Posted: the compose window takes no message for wParam milliseconds, as a
// mail program that stopped answering.
inline constexpr plat::UINT WM_STANDIN_STALL = plat::WM_APP + 0x27;

}  // namespace standin
