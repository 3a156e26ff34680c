// What a window-system backend reaches inside a Window object: its handle,
// whether it goes with its window, and its modal loops.
// Only the backends and the shared part of Window include this.
#pragma once

#include <string_view>
#include <vector>

#include "platform/window/Window.h"

namespace plat {

struct DesktopAccess {
    static void Detach(Window& w) { w.m_hWnd = nullptr; }
    static bool AutoDelete(const Window& w) { return w.m_autoDelete; }
    static void Attach(Window& w, HWND h) { w.m_hWnd = h; }
    static void PostNcDestroy(Window& w) { w.PostNcDestroy(); }
    // The object is being deleted: modal loops running on it end without
    // touching it again.
    static void AbandonModalLoops(Window& w);
};

CREATESTRUCT MakeCreateStruct(uint32_t exStyle, std::u16string_view className,
                              std::u16string_view title, uint32_t style, int x, int y, int cx,
                              int cy, HWND parent, int id);

// A window of the class's factory's object (a plain Window without one),
// deleted with its window; null, with the object deleted, when the creation
// is refused.
HWND CreateObjectWindow(const WindowFactory& factory, const CREATESTRUCT& cs);

}  // namespace plat
