/*
 * Turns a reply's UTF-8 bytes into UTF-16 piece by piece. WholeSequences finds where a chunk may
 * be cut so that a sequence split between chunks waits for the next one. DecodeUtf8 writes the
 * units, or only counts them when `out` is null, so one call can size a buffer before a second
 * fills it.
 */
#include "monitor/AddressBookSync/ReplyText.h"

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte starts.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

// The bytes of `chunk` that end on a whole sequence; the rest waits for the
// next chunk.
size_t WholeSequences(const std::string& chunk) {
    size_t n = chunk.size();
    for (size_t back = 1; back <= 4 && back <= n; ++back) {
        unsigned char b = static_cast<unsigned char>(chunk[n - back]);
        if (IsContinuation(b)) continue;
        // Walks back past up to three continuation bytes to the lead byte. A chunk ending in E4 B8
        // has its lead two bytes back, and a three-byte sequence does not fit in two, so the
        // result is n - 2. A chunk ending in E4 B8 AD returns n.
        return SequenceLength(b) > back ? n - back : n;
    }
    // Four trailing continuation bytes have no lead within reach, and the whole chunk is kept.
    return n;
}

size_t DecodeUtf8(std::string_view bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0, units = 0;
    while (i < n) {
        // Runs of ASCII, the bulk of a reply, one unit each: eight bytes at a
        // time while they last.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            // A byte with its top bit set ends the eight-byte fast path.
            if (word & 0x8080808080808080ull) break;
            if (out)
                for (size_t k = 0; k < 8; ++k) out[units + k] = char16_t(p[i + k]);
            units += 8;
            i += 8;
        }
        while (i < n && p[i] < 0x80) {
            if (out) out[units] = char16_t(p[i]);
            ++units;
            ++i;
        }
        // Runs of well-formed three-byte sequences (Chinese text), one unit each.
        while (i + 3 <= n && (p[i] & 0xF0) == 0xE0 && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80) {
            const unsigned cp =
                ((p[i] & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            // Overlong forms and surrogates leave this run; the general path below turns them into
            // U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) break;
            if (out) out[units] = char16_t(cp);
            ++units;
            i += 3;
        }
        if (i >= n) break;
        if (p[i] < 0x80) continue;
        const unsigned c = p[i];
        size_t len = 0;
        unsigned cp = 0, min = 0;
        // A stray continuation byte, or a lead of F8 or more, leaves len at 0 and is taken as
        // invalid.
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, min = 0x10000;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Each bad byte gives one U+FFFD, and decoding starts again at the next byte.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            if (out) out[units] = u'\uFFFD';
            ++units;
            ++i;
            continue;
        }
        // Code points above the BMP become a surrogate pair. For U+1F600, 0xF600 gives 0xD83D and
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            if (out) {
                out[units] = char16_t(0xD800 + (cp >> 10));
                out[units + 1] = char16_t(0xDC00 + (cp & 0x3FF));
            }
            units += 2;
        } else {
            if (out) out[units] = char16_t(cp);
            ++units;
        }
        i += len;
    }
    return units;
}

