/*
 * Keeps one down flag per virtual key, 0 to 255, in atomics that any thread may set or read.
 * GetKeyState reports a down key as 0x8000 and everything else, out-of-range keys included, as 0.
 */
#include "platform/window/KeyState.h"

#include <array>
#include <atomic>

namespace plat {

namespace {

std::array<std::atomic<bool>, 256> g_down{};

}  // namespace

int16_t GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return g_down[size_t(virtualKey)].load() ? int16_t(0x8000) : int16_t(0);
}

void SetKeyState(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey <= 255) g_down[size_t(virtualKey)].store(down);
}

void ResetKeyState() {
    for (auto& k : g_down) k.store(false);
}

}  // namespace plat
