// The window system's clock: timers, message times and the caches that expire
// go by it. Real time in the program; the simulated desktop can drive it by
// hand for tests (TestDesktop.h).
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since the window system started (or since a hand-driven clock was set).
uint64_t ClockNow();

}  // namespace plat
