// This process's own counts of what the system gives it, for the long runs
// that hold them flat: threads, handles (open descriptors on Linux) and, on
// Windows, the window system's GDI and USER objects.
#pragma once

#include <cstdint>

namespace plat {

// 0 when the system does not tell.
uint32_t ThreadCount();
uint32_t HandleCount();

struct GuiObjectCounts {
    uint32_t gdi = 0;
    uint32_t user = 0;
};
// False where the system has no such count or does not answer (Linux; Wine
// answers 0).
bool GetGuiObjectCounts(GuiObjectCounts& counts);

}  // namespace plat
