// What bitmaps do alike on every backend, over the backend's pixels.
#include "platform/File.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Pixels.h"

namespace plat {

// Wraps the backend's pixel data in a handle without copying it, so copies of the result share
// those pixels.
Bitmap Bitmap::FromData(std::shared_ptr<Data> data) {
    Bitmap b;
    b.m_data = std::move(data);
    return b;
}

COLORREF Bitmap::GetPixel(int x, int y) const {
    // Red sits in bits 16..23 of the stored pixel but in the low byte of a COLORREF, so the
    // channels are swapped through RGB after premultiplication is undone.
    uint32_t p = Unpremultiply(RawPixel(*this, x, y));
    return RGB(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

// Alpha is the top byte and needs no unpremultiplying.
int Bitmap::GetAlpha(int x, int y) const { return int(RawPixel(*this, x, y) >> 24); }

bool Bitmap::SavePng(std::u16string_view path) const {
    std::string bytes = EncodePng();
    // An empty encoding counts as failure, so no empty file is written.
    return !bytes.empty() && WriteFile(path, bytes);
}

Bitmap Bitmap::LoadFile(std::u16string_view path) {
    std::string bytes;
    // An unreadable file gives the null bitmap, as bytes that are no picture do.
    if (!ReadFile(path, bytes)) return {};
    return Decode(bytes);
}

}  // namespace plat
