#include "monitor/Text/PinyinMatch.h"

#include <algorithm>
#include <span>

#include "monitor/Text/PinyinReadings.h"

namespace {

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Left out of the typed text.
bool IsBlankOrApostrophe(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\'' || c == u'\u2019';
}

// May be passed over in a name: the same, and the dots between the parts of
// a transcribed foreign name.
bool IsNameSeparator(char16_t c) {
    return IsBlankOrApostrophe(c) || c == u'\u00B7' || c == u'\u30FB';
}

// A typed letter against a letter of a syllable, where v stands for ü.
bool SameLetter(char16_t typed, char syllable) {
    return typed == char16_t(syllable) || (syllable == 'v' && typed == u'u');
}

bool HasTwoLetterInitial(std::string_view s) {
    return s.size() >= 2 && s[1] == 'h' && (s[0] == 'z' || s[0] == 'c' || s[0] == 's');
}

// How many letters of the text from `at` on agree with the syllable.
size_t Agreeing(std::u16string_view text, size_t at, std::string_view syllable) {
    size_t k = 0;
    while (k < syllable.size() && at + k < text.size() && SameLetter(text[at + k], syllable[k])) ++k;
    return k;
}

}  // namespace

CPinyinPattern::CPinyinPattern(std::u16string_view typed) {
    m_text.reserve(typed.size());
    for (char16_t c : typed) {
        if (IsBlankOrApostrophe(c)) continue;
        m_text += Fold(c);
        if (c >= 0x80) m_wideTyped = true;
    }
    const size_t n = m_text.size();
    if (n == 0 || n > kWordLetters) return;
    for (size_t p = 0; p < n; ++p)
        if (m_text[p] < 0x80) m_ascii[m_text[p]] |= uint64_t(1) << p;
    const size_t count = PinyinSyllableCount();
    m_initial.assign(count, 0);
    m_initial2.assign(count, 0);
    m_whole.assign(count, 0);
    m_rest.assign(count, 0);
    m_length.assign(count, 0);
    for (size_t y = 0; y < count; ++y) {
        const std::string_view s = PinyinSyllable(y);
        m_length[y] = uint8_t(s.size());
        for (size_t p = 0; p < n; ++p) {
            const size_t k = Agreeing(m_text, p, s);
            if (k == 0) continue;
            const uint64_t bit = uint64_t(1) << p;
            m_initial[y] |= bit;
            if (k >= 2 && HasTwoLetterInitial(s)) m_initial2[y] |= bit;
            if (k == s.size()) m_whole[y] |= bit;
            if (p + k == n) m_rest[y] |= bit;
        }
    }
}

uint64_t CPinyinPattern::LiteralBits(char16_t folded) const {
    if (folded < 0x80) return m_ascii[folded];
    if (!m_wideTyped) return 0;
    uint64_t bits = 0;
    for (size_t p = 0; p < m_text.size(); ++p)
        if (m_text[p] == folded) bits |= uint64_t(1) << p;
    return bits;
}

bool CPinyinPattern::Matches(std::u16string_view name) const {
    if (m_text.empty()) return false;
    return m_text.size() <= kWordLetters ? MatchesByBits(name) : MatchesByStates(name);
}

// Bit p of `reach`: the first p letters are read by the characters so far.
// Every character may also begin a reading, so bit 0 is set before each.
bool CPinyinPattern::MatchesByBits(std::u16string_view name) const {
    const uint64_t done = uint64_t(1) << m_text.size();
    uint64_t reach = 0;
    for (char16_t c : name) {
        reach |= 1;
        const char16_t folded = Fold(c);
        uint64_t next = (reach & LiteralBits(folded)) << 1;
        if (IsNameSeparator(c)) next |= reach;
        for (uint16_t y : PinyinReadingsOf(c)) {
            if (reach & m_rest[y]) return true;
            next |= (reach & m_initial[y]) << 1 | (reach & m_initial2[y]) << 2 |
                    (reach & m_whole[y]) << m_length[y];
        }
        if (next & done) return true;
        reach = next;
    }
    return false;
}

// The same reading with one flag per letter, for texts too long for a word.
bool CPinyinPattern::MatchesByStates(std::u16string_view name) const {
    const size_t n = m_text.size();
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    for (char16_t c : name) {
        reach[0] = 1;
        std::fill(next.begin(), next.end(), 0);
        const char16_t folded = Fold(c);
        const std::span<const uint16_t> readings = PinyinReadingsOf(c);
        for (size_t p = 0; p < n; ++p) {
            if (!reach[p]) continue;
            if (m_text[p] == folded) next[p + 1] = 1;
            if (IsNameSeparator(c)) next[p] = 1;
            for (uint16_t y : readings) {
                const std::string_view s = PinyinSyllable(y);
                const size_t k = Agreeing(m_text, p, s);
                if (k == 0) continue;
                if (p + k == n) return true;
                next[p + 1] = 1;
                if (k >= 2 && HasTwoLetterInitial(s)) next[p + 2] = 1;
                if (k == s.size()) next[p + k] = 1;
            }
        }
        if (next[n]) return true;
        reach.swap(next);
    }
    return false;
}
