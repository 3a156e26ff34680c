// The JSON reader's cleaning (JsonValue.h) for a text that arrives in pieces:
// blanks and comments outside strings go, an escaped quote's quote becomes
// code 1, and the text ends at anything a reply cannot hold outside a string.
// Fed piece by piece, it writes what the reader's own cleaning of the whole
// text would keep, in the same order; only a string left open at the very end
// is known to go once the text is over (Finish).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CJsonCleanStream {
public:
    // Appends the kept characters of the next piece to `out`. Nothing more is
    // kept once the text has ended (Ended()).
    void Feed(const char16_t* text, size_t length, std::u16string& out);

    // The text is over. True when a string was left open: the cleaned text
    // then ends where that string's opening quote stands (OpenStringAt()).
    bool Finish();

    bool Ended() const { return m_state == kEnded; }
    bool InString() const { return m_state == kString || m_state == kStringEscape; }
    // The cleaned position of the opening quote of the string being read.
    uint64_t OpenStringAt() const { return m_stringAt; }
    // Characters kept so far.
    uint64_t Kept() const { return m_kept; }

private:
    enum State : uint8_t {
        kOutside,
        kSlash,         // a "/" whose meaning the next character decides
        kLineComment,   // "#" or "//" up to the line feed
        kBlockComment,  // "/*" up to "*/"
        kBlockStar,     // a "*" inside a block comment
        kString,
        kStringEscape,  // a backslash inside a string
        kEnded,
    };
    State m_state = kOutside;
    uint64_t m_stringAt = 0;
    uint64_t m_kept = 0;
};
