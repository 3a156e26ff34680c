#include "monitor/Text/JsonCleanStream.h"

#include <cstring>

#include "monitor/Text/UnitScan.h"

void CJsonCleanStream::Feed(const char16_t* p, size_t n, std::u16string& out) {
    size_t i = 0;
    const size_t before = out.size();
    // Written in place: a unit read keeps at most one, but for an escape
    // begun at the end of the last piece, which keeps two.
    out.resize(before + n + 1);
    char16_t* const kept = out.data() + before;
    char16_t* o = kept;
    while (i < n && m_state != kEnded) {
        const char16_t c = p[i];
        switch (m_state) {
            case kString: {
                // A run without a quote or backslash is kept whole.
                const size_t run = FindEitherUnit(p, i, n, u'"', u'\\');
                std::memcpy(o, p + i, (run - i) * sizeof(char16_t));
                o += run - i;
                i = run;
                if (i == n) break;
                if (p[i] == u'"') {
                    *o++ = u'"';
                    m_state = kOutside;
                } else {
                    m_state = kStringEscape;  // kept with the character it escapes
                }
                ++i;
                break;
            }
            case kStringEscape:
                *o++ = u'\\';
                *o++ = c == u'"' ? char16_t(1) : c;
                m_state = kString;
                ++i;
                break;
            case kSlash:
                if (c == u'/')
                    m_state = kLineComment;
                else if (c == u'*')
                    m_state = kBlockComment;
                else
                    m_state = kEnded;  // a lone "/" ends the text
                ++i;
                break;
            case kLineComment:
                while (i < n && p[i] != u'\n') ++i;
                if (i < n) {
                    m_state = kOutside;
                    ++i;
                }
                break;
            case kBlockComment:
                while (i < n && p[i] != u'*') ++i;
                if (i < n) {
                    m_state = kBlockStar;
                    ++i;
                }
                break;
            case kBlockStar:
                m_state = c == u'/' ? kOutside : c == u'*' ? kBlockStar : kBlockComment;
                ++i;
                break;
            case kOutside:
                if (c == u'"') {
                    // A reply is strings and the marks between them: whole
                    // strings are taken here, without a turn of the states
                    // for each; an escape or the piece's end leaves the
                    // string to its state.
                    m_stringAt = m_kept + uint64_t(o - kept);
                    *o++ = c;
                    ++i;
                    const size_t run = FindEitherUnit(p, i, n, u'"', u'\\');
                    std::memcpy(o, p + i, (run - i) * sizeof(char16_t));
                    o += run - i;
                    i = run;
                    if (i < n && p[i] == u'"') {
                        *o++ = u'"';
                        ++i;
                    } else {
                        m_state = kString;
                    }
                    break;
                }
                if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ') {
                } else if (c == u'#') {
                    m_state = kLineComment;
                } else if (c == u'/') {
                    m_state = kSlash;
                } else if (c >= 32 && c <= 126) {
                    *o++ = c;
                } else {
                    m_state = kEnded;
                    break;
                }
                ++i;
                break;
            case kEnded:
                break;
        }
    }
    out.resize(before + size_t(o - kept));
    m_kept += uint64_t(o - kept);
}

bool CJsonCleanStream::Finish() {
    const bool open = InString();
    // A "/" with nothing after it ends the text as any lone "/" does.
    m_state = kEnded;
    return open;
}
