// The lock of a window's surface on the simulated desktop, for its painting
// and its screenshots.
#pragma once

#include <memory>
#include <mutex>

#include "platform/window/Window.h"

namespace plat {

// Held while a window's surface is drawn on or read for the screen. The same
// thread may take it again (a paint that asks for a picture of its window). A
// reader may bound its wait (a paint that waits for the reader's thread must
// not hang both); it then reads the surface as it is.
class SurfaceLock {
public:
    explicit SurfaceLock(HWND hwnd, int maxWaitMs = -1);
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    std::shared_ptr<std::recursive_timed_mutex> m_mutex;
    std::unique_lock<std::recursive_timed_mutex> m_held;
};

}  // namespace plat
