// The pinyin search of the address book: whether typed letters spell a name.
//
// The typed text is read, without regard to case and with its blanks and
// apostrophes left out, from the start of some character of the name onwards:
// each character gives either its initial (the first letter of one of its
// readings, or zh, ch, sh), or one of its readings whole, or, for the last
// character the text reaches, the beginning of one. "zs", "zhangsan",
// "zhangs", "zsan" and "san" find 张三; "an" does not, since a match begins at
// a character's reading and never inside one. Any other character, Latin
// letters and digits among them, matches itself; blanks, apostrophes and
// middle dots in a name may also be passed over ("oneil" finds O'Neil). A
// typed u stands for ü as well as u (lv and lu both find 吕).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPinyinPattern {
public:
    explicit CPinyinPattern(std::u16string_view typed);
    // Nothing left to look for (only blanks and apostrophes were typed): no
    // name matches.
    bool Empty() const { return m_text.empty(); }
    bool Matches(std::u16string_view name) const;

private:
    // Up to this many letters the states of the reading are the bits of one
    // word; longer texts take the plain way.
    static constexpr size_t kWordLetters = 63;
    bool MatchesByBits(std::u16string_view name) const;
    bool MatchesByStates(std::u16string_view name) const;
    uint64_t LiteralBits(char16_t folded) const;

    std::u16string m_text;  // typed, ASCII letters lowered, blanks and apostrophes out
    bool m_wideTyped = false;  // m_text holds characters beyond ASCII
    // Per syllable, bit p set when the syllable can be read from letter p on:
    // by its first letter, by zh/ch/sh, whole, or as the rest of the text.
    std::vector<uint64_t> m_initial, m_initial2, m_whole, m_rest;
    std::vector<uint8_t> m_length;
    uint64_t m_ascii[128] = {};  // bit p set when letter p is that character
};
