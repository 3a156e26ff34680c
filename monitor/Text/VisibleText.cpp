#include "monitor/Text/VisibleText.h"

bool IsControlCharacter(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsHiddenCharacter(char16_t c) {
    if (IsControlCharacter(c)) return true;
    switch (c) {
        case 0x00AD:  // soft hyphen
        case 0x034F:  // combining grapheme joiner
        case 0x061C:  // Arabic letter mark
        case 0x115F:
        case 0x1160:  // Hangul fillers
        case 0x180E:  // Mongolian vowel separator
        case 0x3164:
        case 0xFEFF:  // byte order mark, zero-width no-break space
        case 0xFFA0:
            return true;
        default:
            break;
    }
    return (c >= 0x200B && c <= 0x200F) ||  // zero-width space to right-to-left mark
           (c >= 0x2028 && c <= 0x202E) ||  // line and paragraph separators, embeddings, overrides
           (c >= 0x2060 && c <= 0x206F) ||  // word joiner, invisible operators, isolates
           (c >= 0xFFF9 && c <= 0xFFFB);    // interlinear annotation
}

bool HasHiddenCharacter(std::u16string_view text) {
    for (char16_t c : text)
        if (IsHiddenCharacter(c)) return true;
    return false;
}

std::u16string ShowHiddenCharacters(std::u16string_view text) {
    static const char16_t kHex[] = u"0123456789abcdef";
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (!IsHiddenCharacter(c)) {
            out += c;
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c <= 0xFF) {
            out += {u'\\', u'x', kHex[c >> 4], kHex[c & 0xF]};
        } else {
            out += {u'\\',        u'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF],
                    kHex[c & 0xF]};
        }
    }
    return out;
}
