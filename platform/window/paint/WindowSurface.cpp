// The windows' surfaces, the same on every window system: the client pixels
// of each window that paints, kept as last painted.
#include <map>
#include <mutex>

#include "platform/window/Paint.h"

namespace plat {

namespace {

std::mutex g_lock;
std::map<HWND, Bitmap>& Surfaces() {
    static std::map<HWND, Bitmap> s;
    return s;
}

// The pixels of gone windows are dropped whenever a new window first paints.
void PruneLocked() {
    auto& s = Surfaces();
    for (auto it = s.begin(); it != s.end();) it = IsWindow(it->first) ? std::next(it) : s.erase(it);
}

}  // namespace

Bitmap GetWindowSurface(HWND hwnd) {
    RECT client;
    if (!IsWindow(hwnd) || !GetClientRect(hwnd, client) || IsRectEmpty(client)) return {};
    std::lock_guard<std::mutex> l(g_lock);
    auto& s = Surfaces();
    auto it = s.find(hwnd);
    if (it == s.end()) {
        PruneLocked();
        it = s.emplace(hwnd, Bitmap(client.right, client.bottom)).first;
        Canvas(it->second).Clear(RGB(255, 255, 255), 255);
    } else if (it->second.Width() != client.right || it->second.Height() != client.bottom) {
        Bitmap grown(client.right, client.bottom);
        Canvas c(grown);
        c.Clear(RGB(255, 255, 255), 255);
        c.BitBlt(0, 0, it->second.Width(), it->second.Height(), it->second, 0, 0);
        it->second = grown;
    }
    return it->second;
}

bool HasWindowSurface(HWND hwnd) {
    std::lock_guard<std::mutex> l(g_lock);
    return Surfaces().count(hwnd) > 0;
}

}  // namespace plat
