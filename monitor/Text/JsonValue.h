// The reader of the web interface's JSON replies. It is lenient by design: only
// the outer brackets of the whole text are checked; objects and arrays are split
// one level at a time when a caller first looks inside them, every value is
// classified by its first and last character, and whatever is malformed turns
// into a null value instead of an error.
//
// Values behave as values. Copies share the cleaned text and the children of an
// expanded object or array; a copy whose children are shared gets its own list
// before it hands them out. Distinct copies may be used on distinct threads, but
// a reference obtained from Members() belongs to the value it came from and must
// not be used while a copy of that value is in use on another thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CJsonValue {
public:
    enum Kind : uint8_t {
        kNull = 0,
        kString = 1,
        kNumber = 2,
        kBool = 3,
        kArray = 4,
        kObject = 5,
    };

    // A null value.
    CJsonValue() noexcept;
    CJsonValue(const CJsonValue& other) noexcept;
    CJsonValue(CJsonValue&& other) noexcept;
    CJsonValue& operator=(const CJsonValue& other) noexcept;
    CJsonValue& operator=(CJsonValue&& other) noexcept;
    ~CJsonValue();

    // The root object or array, not yet split. Cleaning drops blanks and
    // comments ("#" and "//" to the line end, "/* */" whole) outside strings
    // and ends the text at anything else a reply cannot hold there; a string
    // left open at the end is dropped. Throws std::invalid_argument when the
    // cleaned text does not begin with "{" or "[" and end with the matching
    // bracket. Pass the text by move: it is cleaned in place and kept.
    static CJsonValue Parse(std::u16string text);
    // The same for a text that must be read as a whole before anything is
    // done with it: every bracket of either kind must close in order, else
    // std::invalid_argument. A reply cut short or damaged is refused here
    // rather than half applied. A text nested deeper than kMaxWholeDepth is
    // refused too: the service's replies are three levels deep, and a walk
    // through a deep chain would cost many times the text in values.
    static constexpr size_t kMaxWholeDepth = 256;
    static CJsonValue ParseWhole(std::u16string text);

    // Kind; an object or array that turns out malformed becomes null when it is
    // first expanded.
    int Type() const { return int(m_bits & kTypeMask); }
    // Member name (unescaped); a quoted key loses its quotes, an unquoted one
    // is taken whole. Empty for array elements and the root. Valid as long as
    // this value lives.
    std::u16string_view Name() const;
    // Children in text order (duplicate names kept). Empty for anything but an
    // object or array, except an object or array that became null after some of
    // its members were read: those stay.
    const std::vector<CJsonValue>& Members() const;
    // A string's unescaped content, a number's or bool's own text, "null" for
    // null, the empty text for an object or array.
    std::u16string AsString() const;
    // The same without a copy; valid as long as this value lives.
    std::u16string_view AsStringView() const;
    // Null 0, bool 0 or 1, a number truncated toward zero (saturated at the
    // 32-bit limits), a string read as a decimal number, containers 0.
    int AsInt() const;

private:
    // A value is 16 bytes: the handle of the cleaned text it lies in, its kind
    // and state with the length of its member name, and either the place of
    // its raw text or, for the few values that need more (an expanded object
    // or array, an unescaped string or name, a very long name), a block of
    // its own. A member's raw name lies right before its value and the ":".
    struct Shared;
    struct Heap;
    struct Span {
        uint32_t offset;
        uint32_t length;
    };
    union Payload {
        Span span;
        Heap* heap;
    };
    enum Bits : uint32_t {
        kTypeMask = 7,
        kExpanded = 8,
        kTrue = 16,     // a bool's value
        kHasHeap = 32,  // the payload is a block of our own
        kBorrowed = 64, // a child in its parent's list: the list holds the text
        kKeyShift = 7,  // the raw name's length, when there is no block
    };

    static CJsonValue ParseText(std::u16string text, bool whole);
    void Expand() const;
    void ExpandString() const;
    void Split() const;
    void BecomeNull() const { m_bits &= ~uint32_t(kTypeMask); }
    void Classify(uint32_t offset, uint32_t length);
    void SetName(uint32_t length);
    Span ValueSpan() const;
    uint32_t KeyLength() const;
    std::u16string_view Text() const;
    std::u16string_view Raw(Span span) const;
    Heap* OwnHeap() const;
    void Swap(CJsonValue& other) noexcept;
    void Release() noexcept;
    static void DropHeap(Heap* heap) noexcept;

    uint32_t m_buffer;  // the cleaned text's handle; 0 for a default-made value
    mutable uint32_t m_bits;
    mutable Payload m_payload;
};
