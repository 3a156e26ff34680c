// Icon handles of the drawing without a window system of its own: numbers
// standing for copies of the pictures, kept in a table.
#include "platform/draw/Icon.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

// Icons by handle, so that a destroyed handle is known as such.
struct IconTable {
    std::mutex lock;
    std::unordered_map<HICON, Bitmap> icons;
    uintptr_t next = 0x50000;
};
IconTable& Icons() {
    static IconTable* table = new IconTable;  // outlives every window that shows an icon
    return *table;
}

}  // namespace

HICON CreateIconFromBitmap(const Bitmap& image) {
    if (image.IsNull()) return nullptr;
    IconTable& t = Icons();
    std::lock_guard<std::mutex> l(t.lock);
    HICON h = reinterpret_cast<HICON>(t.next);
    t.next += 4;
    t.icons.emplace(h, image.Clone());
    return h;
}

bool DestroyIcon(HICON icon) {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> l(t.lock);
    return t.icons.erase(icon) == 1;
}

Bitmap GetIconImage(HICON icon) {
    IconTable& t = Icons();
    std::lock_guard<std::mutex> l(t.lock);
    auto it = t.icons.find(icon);
    return it == t.icons.end() ? Bitmap() : it->second;
}

}  // namespace plat
