#include "monitor/Text/JsonValue.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

// The cleaned text of one Parse, shared by every value read from it.
struct CJsonValue::Shared {
    std::atomic<uint32_t> refs{1};
    uint32_t handle = 0;
    std::u16string text;
    // The large objects and arrays near the top: where each closes.
    std::vector<std::pair<uint32_t, uint32_t>> jumps;
};

// What a value keeps beyond its 16 bytes: the children of an expanded object
// or array, an unescaped name or string (in the characters after the block),
// and the raw value's place, which the 16 bytes then no longer hold. Copies
// share a block; one that is shared is copied before it is changed.
struct CJsonValue::Heap {
    static constexpr uint32_t kNone = UINT32_MAX;
    std::atomic<uint32_t> refs{1};
    Span value{0, 0};
    uint32_t keyLength = 0;
    uint32_t nameLength = kNone;  // an unescaped name, first in Chars()
    uint32_t textLength = kNone;  // an unescaped string, after the name
    std::vector<CJsonValue> children;

    char16_t* Chars() { return reinterpret_cast<char16_t*>(this + 1); }
    uint32_t NameChars() const { return nameLength == kNone ? 0 : nameLength; }
    uint32_t TextChars() const { return textLength == kNone ? 0 : textLength; }

    static Heap* Make(size_t chars) {
        void* block = ::operator new(sizeof(Heap) + chars * sizeof(char16_t));
        return new (block) Heap;
    }
    static void Free(Heap* heap) noexcept {
        heap->~Heap();
        ::operator delete(static_cast<void*>(heap));
    }
};
namespace {

constexpr size_t kNotFound = size_t(-1);

// What the cleaning saw of the brackets outside strings, when asked: whether
// they all closed in order, with nothing after the one that closed the text.
struct BracketTrack {
    std::vector<char16_t> open;
    bool ok = true;
    bool tooDeep = false;
    size_t closedAt = 0;  // the cleaned length after the outermost close

    void See(char16_t c, size_t at) {
        if (c == u'[' || c == u'{') {
            if (open.empty() && closedAt != 0) ok = false;
            if (open.size() == CJsonValue::kMaxWholeDepth) {
                ok = false;
                tooDeep = true;
                return;
            }
            open.push_back(c == u'[' ? u']' : u'}');
        } else if (c == u']' || c == u'}') {
            if (open.empty() || open.back() != c) {
                ok = false;
                return;
            }
            open.pop_back();
            if (open.empty()) closedAt = at + 1;
        }
    }
    bool Matched(size_t length) const { return ok && open.empty() && closedAt == length; }
};

// Four code units at a time: a word whose lanes hold `unit` somewhere.
constexpr uint64_t kLanes = 0x0001000100010001ull;
constexpr uint64_t kLaneHigh = 0x8000800080008000ull;

inline uint64_t LanesEqual(uint64_t word, char16_t unit) {
    const uint64_t v = word ^ (kLanes * unit);
    return (v - kLanes) & ~v & kLaneHigh;
}

// The first `quote` at or after i, or `end`. Strings are the bulk of a reply.
size_t SkipTo(const char16_t* p, size_t i, size_t end, char16_t quote) {
    while (i + 4 <= end) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (LanesEqual(word, quote)) break;
        i += 4;
    }
    while (i < end && p[i] != quote) ++i;
    return i;
}

// The first `a` or `b` at or after i, or `end`.
size_t SkipToEither(const char16_t* p, size_t i, size_t end, char16_t a, char16_t b) {
    while (i + 4 <= end) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (LanesEqual(word, a) | LanesEqual(word, b)) break;
        i += 4;
    }
    while (i < end && p[i] != a && p[i] != b) ++i;
    return i;
}

// Drops blanks and comments outside strings, writes an escaped quote's quote as
// code 1 so that the scans below never take it for the end of a string, and
// stops at anything a reply cannot hold outside a string. Works in place: the
// output never runs ahead of the input. Returns the cleaned length.
//
// At the end of the text: a string that is not closed is dropped from its
// opening quote on (a cut reply must not pass for a whole one); an unclosed
// block comment runs to the end; a lone "/" ends the text.
// Where the large objects and arrays of the top levels close, as the splitter
// counts brackets (any closing bracket closes the last one opened), so that it
// can step over such a value instead of reading it through once per level
// above it. Kept only for the first few levels and for values of some length:
// at most a quarter of the text's own size, whatever the text.
struct JumpRecorder {
    static constexpr size_t kLevels = 4;
    static constexpr uint32_t kMinLength = 64;
    std::vector<uint32_t> open;  // positions of the brackets still open
    std::vector<std::pair<uint32_t, uint32_t>> jumps;

    void See(char16_t c, size_t at) {
        if (c == u'[' || c == u'{') {
            open.push_back(uint32_t(at));
        } else if ((c == u']' || c == u'}') && !open.empty()) {
            const uint32_t from = open.back();
            open.pop_back();
            if (open.size() < kLevels && at - from >= kMinLength)
                jumps.emplace_back(from, uint32_t(at));
        }
    }
    // In the order of the opening brackets.
    std::vector<std::pair<uint32_t, uint32_t>> Take() {
        std::sort(jumps.begin(), jumps.end());
        jumps.shrink_to_fit();
        open = std::vector<uint32_t>();
        return std::move(jumps);
    }
};

size_t CleanInPlace(std::u16string& text, BracketTrack* track = nullptr,
                    JumpRecorder* jumps = nullptr) {
    char16_t* p = text.data();
    const size_t n = text.size();
    size_t r = 0, w = 0;
    while (r < n) {
        char16_t c = p[r];
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ') {
            ++r;
        } else if (c == u'"') {
            size_t opening = w;
            p[w++] = c;
            ++r;
            bool closed = false;
            while (r < n) {
                // A run without a quote or backslash is copied whole (or left
                // where it is, while nothing has been dropped yet).
                const size_t run = SkipToEither(p, r, n, u'"', u'\\');
                if (run != r) {
                    if (w != r) std::memmove(p + w, p + r, (run - r) * sizeof(char16_t));
                    w += run - r;
                    r = run;
                    if (r >= n) break;
                }
                c = p[r];
                if (c == u'"') {
                    p[w++] = c;
                    ++r;
                    closed = true;
                    break;
                }
                if (c == u'\\') {
                    if (r + 1 >= n) break;
                    char16_t escaped = p[r + 1];
                    p[w++] = u'\\';
                    p[w++] = escaped == u'"' ? char16_t(1) : escaped;
                    r += 2;
                } else {
                    p[w++] = c;
                    ++r;
                }
            }
            if (!closed) return opening;
        } else if (c == u'#' || (c == u'/' && r + 1 < n && p[r + 1] == u'/')) {
            while (r < n && p[r] != u'\n') ++r;
            ++r;
        } else if (c == u'/' && r + 1 < n && p[r + 1] == u'*') {
            // The whole comment goes, its text included: kept, it would become
            // part of a value.
            r += 2;
            while (r < n && !(p[r] == u'*' && r + 1 < n && p[r + 1] == u'/')) ++r;
            r += 2;
        } else if (c >= 32 && c <= 126 && c != u'/') {
            if (track) track->See(c, w);
            if (jumps && w <= UINT32_MAX) jumps->See(c, w);
            p[w++] = c;
            ++r;
        } else {
            break;
        }
    }
    return w;
}

// Position of the first `a` or `b` in t from `start` on, at the level the search
// starts on: strings and nested brackets are skipped, a closing bracket of the
// starting level or the end gives kNotFound.
// The closing brackets of large values, by their opening bracket, for a
// scan of the part of the text that begins at `base`.
struct Jumps {
    const std::pair<uint32_t, uint32_t>* next = nullptr;
    const std::pair<uint32_t, uint32_t>* end = nullptr;
    uint32_t base = 0;

    Jumps() = default;
    Jumps(const std::vector<std::pair<uint32_t, uint32_t>>& all, uint32_t from) : base(from) {
        next = std::lower_bound(all.data(), all.data() + all.size(),
                                std::pair<uint32_t, uint32_t>(from, 0));
        end = all.data() + all.size();
    }
    // The closing bracket of the value opened at i, or kNotFound. The scan
    // only moves forward, and so does this.
    size_t Close(size_t i) {
        const uint32_t at = base + uint32_t(i);
        while (next != end && next->first < at) ++next;
        if (next == end || next->first != at) return kNotFound;
        return next++->second - base;
    }
};

size_t FindTopLevel(std::u16string_view t, size_t start, char16_t a, char16_t b,
                    Jumps& jumps) {
    const size_t end = t.size();
    size_t depth = 0;
    for (size_t i = start; i < end; ++i) {
        char16_t c = t[i];
        if (c == u'"') {
            i = SkipTo(t.data(), i + 1, end, u'"');
            if (i >= end) return kNotFound;
        } else if (c == u'[' || c == u'{') {
            // A large value is stepped over: its brackets close where the
            // count below would have found them.
            const size_t close = depth == 0 ? jumps.Close(i) : kNotFound;
            if (close != kNotFound && close < end)
                i = close;
            else
                ++depth;
        } else if (c == u']' || c == u'}') {
            if (depth == 0) return kNotFound;
            --depth;
        } else if (depth == 0 && (c == a || c == b)) {
            return i;
        }
    }
    return kNotFound;
}

size_t FindTopLevel(std::u16string_view t, size_t start, char16_t c, Jumps& jumps) {
    return FindTopLevel(t, start, c, c, jumps);
}

bool IsNumberChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'+' || c == u'-';
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

// Hexadecimal digits are not validated: anything else counts as 0.
unsigned HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

// A complete "\uXXXX" at i: its code unit.
bool ReadUnicodeEscape(std::u16string_view s, size_t i, char16_t& unit) {
    if (i + 6 > s.size() || s[i] != u'\\' || s[i + 1] != u'u') return false;
    unsigned v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) v = v * 16 + HexValue(s[k]);
    unit = char16_t(v);
    return true;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The escapes that stand for one fixed character; code 1 is what the cleaning
// left of an escaped quote.
bool SimpleEscape(char16_t e, char16_t& c) {
    static constexpr char16_t kFrom[] = u"\x01'/\\bfnrtv";
    static constexpr char16_t kTo[] = u"\"'/\\\b\f\n\r\t\v";
    for (size_t k = 0; k + 1 < sizeof kFrom / sizeof kFrom[0]; ++k) {
        if (kFrom[k] == e) {
            c = kTo[k];
            return true;
        }
    }
    return false;
}

// An escape whose digits the text does not hold, and a backslash at the very
// end, are dropped like an unknown escape; what follows is read as it is.
std::u16string Unescape(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        char16_t c = s[i];
        if (c != u'\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= n) break;
        char16_t e = s[i + 1];
        char16_t simple;
        if (SimpleEscape(e, simple)) {
            out.push_back(simple);
            i += 2;
        } else if (e == u'x') {
            if (i + 4 <= n) {
                out.push_back(char16_t(HexValue(s[i + 2]) * 16 + HexValue(s[i + 3])));
                i += 4;
            } else {
                i += 2;
            }
        } else if (e == u'u') {
            char16_t unit, low;
            if (!ReadUnicodeEscape(s, i, unit)) {
                i += 2;
                continue;
            }
            i += 6;
            if (IsHighSurrogate(unit) && ReadUnicodeEscape(s, i, low)) {
                if (!IsLowSurrogate(low)) continue;  // the high half is dropped
                out.push_back(unit);
                out.push_back(low);
                i += 6;
            } else {
                out.push_back(unit);
            }
        } else if (IsOctal(e) && i + 4 <= n && IsOctal(s[i + 2]) && IsOctal(s[i + 3])) {
            out.push_back(char16_t((e - u'0') * 64 + (s[i + 2] - u'0') * 8 + (s[i + 3] - u'0')));
            i += 4;
        } else {
            i += 2;  // unknown escapes vanish
        }
    }
    return out;
}

// The decimal number at the start of s (after blanks, when asked), read as far
// as it goes; 0 when there is none.
double ReadDecimal(std::u16string_view s, bool skipBlanks) {
    size_t i = 0;
    const size_t n = s.size();
    if (skipBlanks)
        while (i < n && (s[i] == u' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
    std::string ascii;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        if (negative) ascii.push_back('-');
        ++i;
    }
    size_t digits = 0, integerDigits = 0, leadingFractionZeros = 0;
    bool seenNonZero = false;
    for (; i < n && IsDigit(s[i]); ++i, ++digits) {
        ascii.push_back(char(s[i]));
        if (s[i] != u'0') seenNonZero = true;
        if (seenNonZero) ++integerDigits;
    }
    if (i < n && s[i] == u'.') {
        ascii.push_back('.');
        for (++i; i < n && IsDigit(s[i]); ++i, ++digits) {
            ascii.push_back(char(s[i]));
            if (s[i] != u'0') seenNonZero = true;
            if (!seenNonZero) ++leadingFractionZeros;
        }
    }
    if (digits == 0) return 0;
    long exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) expNegative = s[j++] == u'-';
        if (j < n && IsDigit(s[j])) {
            ascii.push_back('e');
            if (expNegative) ascii.push_back('-');
            for (; j < n && IsDigit(s[j]); ++j) {
                ascii.push_back(char(s[j]));
                if (exponent < 1000000) exponent = exponent * 10 + (s[j] - u'0');
            }
            if (expNegative) exponent = -exponent;
        }
    }
    double value = 0;
    auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the decimal magnitude tells which.
        long magnitude = integerDigits > 0 ? long(integerDigits) : -long(leadingFractionZeros);
        value = magnitude + exponent > 0 ? HUGE_VAL : 0.0;
        if (negative) value = -value;
    }
    return value;
}

int ToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return int(d);
}

const std::vector<CJsonValue>& NoChildren() {
    static const std::vector<CJsonValue> empty;
    return empty;
}

}  // namespace
namespace {

// The cleaned texts, by handle: a value keeps 4 bytes for its text instead of
// a pointer. A slot is read without the lock: a handle reaches another thread
// only inside a value that holds its text, so the slot was written before.
// Free slots are chained through the slots themselves (odd values).
class TextTable {
public:
    uint32_t Add(void* text) {
        std::lock_guard<std::mutex> hold(m_lock);
        uint32_t handle;
        if (m_free != 0) {
            handle = m_free;
            m_free = uint32_t(Slot(handle) >> 1);
        } else {
            handle = ++m_used;
            if ((handle >> kSlotBits) >= kSegments) {
                --m_used;
                throw std::bad_alloc();
            }
            uintptr_t*& segment = m_segments[handle >> kSlotBits];
            if (!segment) segment = new uintptr_t[size_t(1) << kSlotBits]();
        }
        Slot(handle) = reinterpret_cast<uintptr_t>(text);
        return handle;
    }
    void Remove(uint32_t handle) {
        std::lock_guard<std::mutex> hold(m_lock);
        Slot(handle) = (uintptr_t(m_free) << 1) | 1;
        m_free = handle;
    }
    void* Find(uint32_t handle) const {
        return reinterpret_cast<void*>(m_segments[handle >> kSlotBits][handle & kSlotMask]);
    }

private:
    static constexpr uint32_t kSlotBits = 12;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr uint32_t kSegments = 1u << 16;
    uintptr_t& Slot(uint32_t handle) { return m_segments[handle >> kSlotBits][handle & kSlotMask]; }

    std::mutex m_lock;
    uintptr_t* m_segments[kSegments] = {};  // never freed: values may outlive static objects
    uint32_t m_used = 0;                    // handle 0 is no text
    uint32_t m_free = 0;
};

TextTable g_texts;

// Where the splitter found the separators of one object or array, before its
// children are made in a list of their exact size: 4 bytes a mark, in blocks,
// so that a long array is never copied while it grows.
class Marks {
public:
    void Push(uint32_t mark) {
        if (m_size < kInline) {
            m_inline[m_size++] = mark;
            return;
        }
        const size_t i = m_size++ - kInline;
        if (i % kBlock == 0) m_blocks.emplace_back(new uint32_t[kBlock]);
        m_blocks.back()[i % kBlock] = mark;
    }
    size_t Size() const { return m_size; }
    uint32_t operator[](size_t i) const {
        if (i < kInline) return m_inline[i];
        i -= kInline;
        return m_blocks[i / kBlock][i % kBlock];
    }

private:
    static constexpr size_t kInline = 256;
    static constexpr size_t kBlock = 16384;
    uint32_t m_inline[kInline];
    std::vector<std::unique_ptr<uint32_t[]>> m_blocks;
    size_t m_size = 0;
};

// Names longer than this (in raw characters) are kept in a block.
constexpr uint32_t kMaxInlineKey = (1u << 25) - 1;

}  // namespace

static_assert(sizeof(CJsonValue) == 16, "a value is 16 bytes");

CJsonValue::CJsonValue() noexcept
    : m_buffer(0), m_bits(uint32_t(kNull) | kExpanded), m_payload{Span{0, 0}} {}

CJsonValue::CJsonValue(const CJsonValue& other) noexcept
    : m_buffer(other.m_buffer),
      m_bits(other.m_bits & ~uint32_t(kBorrowed)),
      m_payload(other.m_payload) {
    if (m_buffer)
        static_cast<Shared*>(g_texts.Find(m_buffer))->refs.fetch_add(1, std::memory_order_relaxed);
    if (m_bits & kHasHeap) m_payload.heap->refs.fetch_add(1, std::memory_order_relaxed);
}

CJsonValue::CJsonValue(CJsonValue&& other) noexcept : CJsonValue() {
    // A child does not hold the text: taken out of its list, it must.
    if (other.m_bits & kBorrowed) {
        CJsonValue copy(other);
        Swap(copy);
    } else {
        Swap(other);
    }
}

CJsonValue& CJsonValue::operator=(const CJsonValue& other) noexcept {
    CJsonValue copy(other);
    Swap(copy);
    return *this;
}

CJsonValue& CJsonValue::operator=(CJsonValue&& other) noexcept {
    CJsonValue taken(std::move(other));
    Swap(taken);
    return *this;
}

void CJsonValue::Swap(CJsonValue& other) noexcept {
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_bits, other.m_bits);
    std::swap(m_payload, other.m_payload);
}

CJsonValue::~CJsonValue() { Release(); }

void CJsonValue::Release() noexcept {
    if (m_buffer && !(m_bits & kBorrowed)) {
        auto* shared = static_cast<Shared*>(g_texts.Find(m_buffer));
        if (shared->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            g_texts.Remove(shared->handle);
            delete shared;
        }
    }
    if (m_bits & kHasHeap) DropHeap(m_payload.heap);
    m_buffer = 0;
    m_bits = uint32_t(kNull) | kExpanded;
    m_payload.span = Span{0, 0};
}

void CJsonValue::DropHeap(Heap* heap) noexcept {
    if (heap->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Deeply nested trees must not recurse once per level: blocks freed while
    // one is being freed are queued and freed in turn.
    thread_local std::vector<Heap*>* pending = nullptr;
    if (pending) {
        pending->push_back(heap);
        return;
    }
    std::vector<Heap*> queue{heap};
    pending = &queue;
    while (!queue.empty()) {
        Heap* next = queue.back();
        queue.pop_back();
        Heap::Free(next);
    }
    pending = nullptr;
}

CJsonValue CJsonValue::Parse(std::u16string text) { return ParseText(std::move(text), false); }

CJsonValue CJsonValue::ParseText(std::u16string text, bool whole) {
    BracketTrack track;
    JumpRecorder jumps;
    size_t length = CleanInPlace(text, whole ? &track : nullptr, &jumps);
    text.resize(length);
    if (whole && track.tooDeep) throw std::invalid_argument("json text nests too deeply");
    if (whole && !track.Matched(length)) throw std::invalid_argument("json brackets do not match");
    bool balanced = length >= 2 && ((text[0] == u'{' && text[length - 1] == u'}') ||
                                    (text[0] == u'[' && text[length - 1] == u']'));
    if (!balanced) throw std::invalid_argument("json text is not one object or array");
    // Positions are kept in 32 bits.
    if (length > UINT32_MAX) throw std::invalid_argument("json text is too long");
    // A pretty-printed text loses much of its length to the cleaning.
    if (length < text.capacity() / 4 * 3) text.shrink_to_fit();
    const Kind kind = text[0] == u'{' ? kObject : kArray;
    auto shared = std::make_unique<Shared>();
    shared->text = std::move(text);
    shared->jumps = jumps.Take();
    shared->handle = g_texts.Add(shared.get());
    CJsonValue root;
    root.m_buffer = shared.release()->handle;
    root.m_bits = kind;
    root.m_payload.span = Span{0, uint32_t(length)};
    return root;
}

CJsonValue CJsonValue::ParseWhole(std::u16string text) { return ParseText(std::move(text), true); }

std::u16string_view CJsonValue::Raw(Span span) const {
    if (!m_buffer) return {};
    const auto* shared = static_cast<const Shared*>(g_texts.Find(m_buffer));
    return std::u16string_view(shared->text.data() + span.offset, span.length);
}

CJsonValue::Span CJsonValue::ValueSpan() const {
    return (m_bits & kHasHeap) ? m_payload.heap->value : m_payload.span;
}

uint32_t CJsonValue::KeyLength() const {
    return (m_bits & kHasHeap) ? m_payload.heap->keyLength : m_bits >> kKeyShift;
}

std::u16string_view CJsonValue::Name() const {
    if ((m_bits & kHasHeap) && m_payload.heap->nameLength != Heap::kNone)
        return std::u16string_view(m_payload.heap->Chars(), m_payload.heap->nameLength);
    const uint32_t length = KeyLength();
    if (length == 0) return {};
    const Span value = ValueSpan();
    std::u16string_view key = Raw(Span{value.offset - 1 - length, length});
    // A quoted key loses its quotes; an unquoted one is taken whole.
    if (key.size() >= 2 && key.front() == u'"' && key.back() == u'"')
        key = key.substr(1, key.size() - 2);
    return key;
}

std::u16string_view CJsonValue::Text() const {
    if (m_bits & kHasHeap) {
        Heap* heap = m_payload.heap;
        if (heap->textLength != Heap::kNone)
            return std::u16string_view(heap->Chars() + heap->NameChars(), heap->textLength);
    }
    const Span value = ValueSpan();
    // An expanded string without escapes: what lies between its quotes.
    if (Type() == kString) return Raw(Span{value.offset + 1, value.length - 2});
    return Raw(value);
}

CJsonValue::Heap* CJsonValue::OwnHeap() const {
    if (!(m_bits & kHasHeap)) {
        Heap* heap = Heap::Make(0);
        heap->value = m_payload.span;
        heap->keyLength = m_bits >> kKeyShift;
        m_payload.heap = heap;
        m_bits |= kHasHeap;
        return heap;
    }
    Heap* shared = m_payload.heap;
    if (shared->refs.load(std::memory_order_acquire) == 1) return shared;
    // Another copy holds this block: take our own before anything changes.
    const size_t chars = size_t(shared->NameChars()) + shared->TextChars();
    Heap* own = Heap::Make(chars);
    own->value = shared->value;
    own->keyLength = shared->keyLength;
    own->nameLength = shared->nameLength;
    own->textLength = shared->textLength;
    std::copy_n(shared->Chars(), chars, own->Chars());
    try {
        own->children = shared->children;
    } catch (...) {
        Heap::Free(own);
        throw;
    }
    m_payload.heap = own;
    DropHeap(shared);
    return own;
}

void CJsonValue::Expand() const {
    if (m_bits & kExpanded) return;
    m_bits |= kExpanded;
    switch (Type()) {
        case kString:
            ExpandString();
            break;
        case kObject:
        case kArray:
            Split();
            break;
        default:
            break;  // a number is read when asked for
    }
}

void CJsonValue::ExpandString() const {
    std::u16string_view raw = Raw(ValueSpan());
    if (raw.size() < 2 || raw.front() != u'"' || raw.back() != u'"') {
        BecomeNull();
        return;
    }
    std::u16string_view content = raw.substr(1, raw.size() - 2);
    if (content.find(u'\\') == std::u16string_view::npos) return;
    const std::u16string text = Unescape(content);
    // A block with the text after the name the old block may hold.
    Heap* old = (m_bits & kHasHeap) ? m_payload.heap : nullptr;
    const uint32_t nameChars = old ? old->NameChars() : 0;
    Heap* heap = Heap::Make(size_t(nameChars) + text.size());
    heap->value = ValueSpan();
    heap->keyLength = KeyLength();
    if (old) {
        heap->nameLength = old->nameLength;
        std::copy_n(old->Chars(), nameChars, heap->Chars());
    }
    heap->textLength = uint32_t(text.size());
    std::copy(text.begin(), text.end(), heap->Chars() + nameChars);
    m_payload.heap = heap;
    m_bits |= kHasHeap;
    if (old) DropHeap(old);
}

void CJsonValue::Split() const {
    const Span whole = ValueSpan();
    if (whole.length < 3) return;
    const std::u16string_view t = Raw(whole);
    const size_t end = t.size();
    const bool object = Type() == kObject;
    Jumps jumps(static_cast<const Shared*>(g_texts.Find(m_buffer))->jumps, whole.offset);
    // Objects: the ":" and the end of each member's value; arrays: the end of
    // each element. A member's name begins after the previous end.
    Marks marks;
    bool malformed = false;
    if (object) {
        size_t colon = FindTopLevel(t, 1, u':', jumps);
        if (colon == kNotFound) {
            BecomeNull();
            return;
        }
        for (;;) {
            size_t comma = FindTopLevel(t, colon + 1, u',', jumps);
            marks.Push(uint32_t(colon));
            marks.Push(uint32_t(comma == kNotFound ? end - 1 : comma));
            if (comma == kNotFound) break;
            colon = FindTopLevel(t, comma + 1, u':', jumps);
            if (colon == kNotFound) {
                malformed = true;  // the members read so far stay
                break;
            }
        }
    } else {
        size_t start = 1;
        for (;;) {
            // A ":" at the element's own level makes the whole array null;
            // looking for both at once reads every element only once.
            size_t separator = FindTopLevel(t, start, u',', u':', jumps);
            if (separator != kNotFound && t[separator] == u':') {
                malformed = true;
                break;
            }
            marks.Push(uint32_t(separator == kNotFound ? end - 1 : separator));
            if (separator == kNotFound) break;
            start = separator + 1;
        }
    }
    const size_t count = object ? marks.Size() / 2 : marks.Size();
    if (count > 0) {
        Heap* heap = OwnHeap();
        std::vector<CJsonValue>& children = heap->children;
        children.reserve(count);
        uint32_t start = 1;
        for (size_t k = 0; k < count; ++k) {
            CJsonValue& child = children.emplace_back();
            child.m_buffer = m_buffer;
            child.m_bits = kBorrowed;
            if (object) {
                const uint32_t colon = marks[2 * k], valueEnd = marks[2 * k + 1];
                child.Classify(whole.offset + colon + 1, valueEnd - colon - 1);
                child.SetName(colon - start);
                start = valueEnd + 1;
            } else {
                const uint32_t elementEnd = marks[k];
                child.Classify(whole.offset + start, elementEnd - start);
                start = elementEnd + 1;
            }
        }
    }
    if (malformed) BecomeNull();
}

void CJsonValue::SetName(uint32_t length) {
    if (length == 0) return;
    const Span value = m_payload.span;
    std::u16string_view key = Raw(Span{value.offset - 1 - length, length});
    if (key.size() >= 2 && key.front() == u'"' && key.back() == u'"')
        key = key.substr(1, key.size() - 2);
    const bool escaped = key.find(u'\\') != std::u16string_view::npos;
    if (!escaped && length <= kMaxInlineKey) {
        m_bits |= length << kKeyShift;
        return;
    }
    std::u16string name;
    if (escaped) name = Unescape(key);
    Heap* heap = Heap::Make(name.size());
    heap->value = value;
    heap->keyLength = length;
    if (escaped) {
        heap->nameLength = uint32_t(name.size());
        std::copy(name.begin(), name.end(), heap->Chars());
    }
    m_payload.heap = heap;
    m_bits |= kHasHeap;
}

void CJsonValue::Classify(uint32_t offset, uint32_t length) {
    m_payload.span = Span{offset, length};
    const uint32_t keep = m_bits & kBorrowed;
    m_bits = keep | uint32_t(kNull) | kExpanded;
    if (length == 0) return;
    std::u16string_view text = Raw(m_payload.span);
    char16_t first = text.front(), last = text.back();
    uint32_t type = kNull;
    switch (first) {
        case u'"':
            if (length >= 2 && last == u'"') type = kString;
            break;
        case u'[':
            if (last == u']') type = kArray;
            break;
        case u'{':
            if (last == u'}') type = kObject;
            break;
        case u't':
        case u'f':
        case u'n':
            if (text == u"true" || text == u"false")
                m_bits = keep | uint32_t(kBool) | kExpanded | (first == u't' ? uint32_t(kTrue) : 0u);
            return;
        default:
            for (char16_t c : text)
                if (!IsNumberChar(c)) return;
            type = kNumber;
            break;
    }
    m_bits = keep | type | (type == kNull ? uint32_t(kExpanded) : 0u);
}

const std::vector<CJsonValue>& CJsonValue::Members() const {
    Expand();
    if (!(m_bits & kHasHeap) || m_payload.heap->children.empty()) return NoChildren();
    // Another copy may hold these children: take our own before anyone
    // expands them through us.
    return OwnHeap()->children;
}

std::u16string CJsonValue::AsString() const { return std::u16string(AsStringView()); }

std::u16string_view CJsonValue::AsStringView() const {
    Expand();
    switch (Type()) {
        case kNull:
            return u"null";
        case kBool:
            return (m_bits & kTrue) ? u"true" : u"false";
        case kString:
        case kNumber:
            return Text();
        default:
            return {};
    }
}

int CJsonValue::AsInt() const {
    Expand();
    switch (Type()) {
        case kBool:
            return (m_bits & kTrue) ? 1 : 0;
        case kString:
            return ToInt32(ReadDecimal(Text(), true));
        case kNumber:
            return ToInt32(ReadDecimal(Text(), false));
        default:
            return 0;
    }
}
