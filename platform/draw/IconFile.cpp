// Icon files: the directory, the entry the system's loader would pick for a
// size, and the entry's picture. The same on every drawing backend; only the
// handles differ.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/draw/Icon.h"
#include "platform/draw/IconFile.h"

namespace plat {

namespace {

uint32_t Read16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t Read32(std::string_view b, size_t at) { return Read16(b, at) | Read16(b, at + 2) << 16; }

struct IconEntry {
    int width = 0, height = 0, bitCount = 0;
    std::string_view data;
};

// The directory of an icon file; empty when the bytes are no icon file or an
// entry points outside them.
std::vector<IconEntry> ReadIconDirectory(std::string_view bytes) {
    constexpr size_t kHeader = 6, kEntry = 16;
    if (bytes.size() < kHeader || Read16(bytes, 0) != 0 || Read16(bytes, 2) != 1) return {};
    const size_t count = Read16(bytes, 4);
    if (bytes.size() < kHeader + count * kEntry) return {};
    std::vector<IconEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = kHeader + i * kEntry;
        const size_t size = Read32(bytes, e + 8), offset = Read32(bytes, e + 12);
        if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) return {};
        IconEntry entry;
        // A size byte of 0 stands for 256.
        entry.width = uint8_t(bytes[e]) ? uint8_t(bytes[e]) : 256;
        entry.height = uint8_t(bytes[e + 1]) ? uint8_t(bytes[e + 1]) : 256;
        entry.bitCount = int(Read16(bytes, e + 6));
        entry.data = bytes.substr(offset, size);
        entries.push_back(entry);
    }
    return entries;
}

// The exact size with the most colours; else the smallest that is larger in
// both directions; else the largest.
const IconEntry* ChooseEntry(const std::vector<IconEntry>& entries, int cx, int cy) {
    const IconEntry *exact = nullptr, *larger = nullptr, *largest = nullptr;
    for (const IconEntry& e : entries) {
        const long area = long(e.width) * e.height;
        if (e.width == cx && e.height == cy && (!exact || e.bitCount > exact->bitCount))
            exact = &e;
        if (e.width >= cx && e.height >= cy &&
            (!larger || area < long(larger->width) * larger->height))
            larger = &e;
        if (!largest || area > long(largest->width) * largest->height) largest = &e;
    }
    return exact ? exact : larger ? larger : largest;
}

// One entry's picture: a PNG as it is, a bitmap entry as an icon file of its own.
Bitmap DecodeEntry(const IconEntry& e) {
    if (e.data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return Bitmap::Decode(e.data);
    std::string single;
    auto put16 = [&](uint32_t v) {
        single += char(v & 0xFF);
        single += char((v >> 8) & 0xFF);
    };
    put16(0);
    put16(1);
    put16(1);
    single += char(e.width >= 256 ? 0 : e.width);
    single += char(e.height >= 256 ? 0 : e.height);
    single += '\0';
    single += '\0';
    put16(1);
    put16(uint32_t(e.bitCount));
    put16(uint32_t(e.data.size() & 0xFFFF));
    put16(uint32_t(e.data.size() >> 16));
    put16(22);  // the image follows the one-entry directory
    put16(0);
    single.append(e.data);
    return Bitmap::Decode(single);
}

}  // namespace

Bitmap DecodeIconImage(std::string_view bytes, int cx, int cy) {
    if (cx <= 0 || cy <= 0) return {};
    const std::vector<IconEntry> entries = ReadIconDirectory(bytes);
    const IconEntry* entry = ChooseEntry(entries, cx, cy);
    if (!entry) return {};
    Bitmap image = DecodeEntry(*entry);
    if (image.IsNull() || (image.Width() == cx && image.Height() == cy)) return image;
    Bitmap scaled(cx, cy);
    Canvas dc(scaled);
    dc.StretchBlt({0, 0, cx, cy}, image, {0, 0, image.Width(), image.Height()});
    return scaled;
}

SIZE LargestIconSize(std::string_view bytes) {
    const std::vector<IconEntry> entries = ReadIconDirectory(bytes);
    const IconEntry* largest = ChooseEntry(entries, 1 << 16, 1 << 16);
    return largest ? SIZE{largest->width, largest->height} : SIZE{};
}

HICON LoadIconFile(std::u16string_view path, int cx, int cy) {
    std::string bytes;
    if (!ReadFile(path, bytes)) return nullptr;
    Bitmap image = DecodeIconImage(bytes, cx, cy);
    return image.IsNull() ? nullptr : CreateIconFromBitmap(image);
}

bool DrawIconEx(Canvas& dc, int x, int y, HICON icon, int cx, int cy) {
    const Bitmap image = GetIconImage(icon);
    if (image.IsNull()) return false;
    const int w = cx > 0 ? cx : image.Width(), h = cy > 0 ? cy : image.Height();
    dc.StretchBlt({x, y, x + w, y + h}, image, {0, 0, image.Width(), image.Height()});
    return true;
}

}  // namespace plat
