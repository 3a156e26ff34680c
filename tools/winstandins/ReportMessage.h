// The private message a stand-in mail program's compose window answers by
// writing its fields' report (with 1, once the file is written, so that a
// send returns after it).
#pragma once

#include "platform/window/Window.h"

namespace standin {

inline constexpr plat::UINT WM_STANDIN_REPORT = plat::WM_APP + 0x26;

}  // namespace standin
