// Finding a unit of a UTF-16 text four units at a time. The hot loops of the
// reply readers and of the address book's search look for one or two units
// (a quote, a backslash, a search text's first unit) in long runs of others;
// a 64-bit word of four units holds one of them when the word XOR that unit
// in every lane has a lane of zero, which the lanes' borrows tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace unitscan {

constexpr uint64_t kOnes = 0x0001000100010001u, kHighs = 0x8000800080008000u;

inline uint64_t Word(const char16_t* s) {
    uint64_t word;
    std::memcpy(&word, s, sizeof word);
    return word;
}

// Non-zero when some lane of `x` is zero.
inline uint64_t ZeroLane(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

}  // namespace unitscan

// The first position in [at, end) that holds `unit`, or `end`.
inline size_t FindUnit(const char16_t* s, size_t at, size_t end, char16_t unit) {
    using namespace unitscan;
    const uint64_t lanes = kOnes * unit;
    for (; at + 8 <= end; at += 8)
        if (ZeroLane(Word(s + at) ^ lanes) | ZeroLane(Word(s + at + 4) ^ lanes)) break;
    for (; at < end; ++at)
        if (s[at] == unit) return at;
    return end;
}

// The first position in [at, end) that holds `a` or `b`, or `end`.
inline size_t FindEitherUnit(const char16_t* s, size_t at, size_t end, char16_t a, char16_t b) {
    using namespace unitscan;
    const uint64_t lanesA = kOnes * a, lanesB = kOnes * b;
    for (; at + 4 <= end; at += 4) {
        const uint64_t w = Word(s + at);
        if (ZeroLane(w ^ lanesA) | ZeroLane(w ^ lanesB)) break;
    }
    for (; at < end; ++at)
        if (s[at] == a || s[at] == b) return at;
    return end;
}
