#include "monitor/AddressBookSync/ReplyStream.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/AddressBookSync/ReplyText.h"
#include "monitor/Files/FileCook.h"
#include "monitor/Text/JsonCleanStream.h"
#include "monitor/Text/UnitScan.h"
#include "monitor/Files/Log.h"

namespace {

// Arrays opened with this many brackets open around them are read from the
// file: those of `data`'s members in a reply object.
constexpr size_t kArrayDepth = 2;
// Elements parsed together: few enough to stay small, many enough that a
// parse costs little per element.
constexpr size_t kBatchElements = 256;

}  // namespace

// What a marked array's text adds up to (two running sums, the second of
// the first, so that order counts too): the same text read again must come
// to the same sum, or the file changed in between.
struct CReplyArrays::Sum {
    uint64_t a = 0, b = 0;
    void Add(char16_t c) {
        a += c;
        b += a;
    }
    void Add(const char16_t* p, size_t n) {
        for (size_t k = 0; k < n; ++k) Add(p[k]);
    }
    bool operator==(const Sum& other) const { return a == other.a && b == other.b; }
};

namespace {

using Sum = CReplyArrays::Sum;

[[noreturn]] void Refuse(const char* why) { throw std::invalid_argument(why); }

// Where a reply's text lies in its file: all of it, or (trimmed) from its first "{"
// (when it does not begin with one) to its last "}", as TrimToBraces cuts
// the converted text. An ASCII byte is a character of its own in UTF-8, so
// the braces are found in the bytes. Throws when nothing would be left that
// the reader could take.
void FindBraces(CFileCook& file, int64_t length, bool trim, int64_t& start, int64_t& end) {
    start = 0;
    end = length;  // a NUL byte ends the text sooner, wherever it is read
    if (!trim) return;
    end = 0;
    file.Seek(0, plat::File::kBegin);
    int64_t firstOpen = -1, lastClose = -1;
    bool firstIsOpen = false;
    ReadText(file, length, [&](std::string_view bytes) {
        if (end == 0 && !bytes.empty()) firstIsOpen = bytes.front() == '{';
        if (firstOpen < 0) {
            size_t at = bytes.find('{');
            if (at != std::string_view::npos) firstOpen = end + int64_t(at);
        }
        size_t close = bytes.rfind('}');
        if (close != std::string_view::npos) lastClose = end + int64_t(close);
        end += int64_t(bytes.size());
    });
    if (!firstIsOpen && firstOpen > 0) start = firstOpen;
    if (lastClose < start) Refuse("no closing brace");
    end = lastClose + 1;
}

// FindBraces from the two ends of the file alone, for a reply as it comes:
// its first "{" in the first piece, with no NUL byte before it, and its last
// "}" in the last piece. False when the ends do not tell (FindBraces reads it
// all then); a NUL byte between the two, which would end the text sooner,
// is for the reading that follows to find.
bool BracesAtTheEnds(CFileCook& file, int64_t length, int64_t& start, int64_t& end) {
    const size_t piece = size_t(std::min<int64_t>(length, kReplyReadChunk));
    std::string bytes(piece, '\0');
    file.Seek(0, plat::File::kBegin);
    if (piece == 0 || file.Read(bytes.data(), uint32_t(piece)) != piece) return false;
    const size_t open = bytes.find('{'), nul = bytes.find('\0');
    if (open == std::string::npos || nul < open) return false;
    start = int64_t(open);
    file.Seek(length - int64_t(piece), plat::File::kBegin);
    if (file.Read(bytes.data(), uint32_t(piece)) != piece) return false;
    const size_t close = bytes.rfind('}');
    if (close == std::string::npos) return false;
    end = length - int64_t(piece) + int64_t(close) + 1;
    return end > start;
}

// The first pass: the text as the whole-text reader checks it, and its
// outline. Sees the cleaned characters in order.
class OutlineScan {
public:
    void See(const std::u16string& cleaned) {
        const char16_t* p = cleaned.data();
        const size_t n = cleaned.size();
        size_t i = 0;
        while (i < n) {
            if (!m_inString) {
                See(p[i++]);
                continue;
            }
            // A string's characters up to its closing quote, at once.
            const size_t end = FindUnit(p, i, n, u'"');
            if (end > i) {
                if (m_eliding)
                    m_sums.back().Add(p + i, end - i);
                else
                    m_outline.append(p + i, end - i);
                m_last = p[end - 1];
                m_seen += end - i;
                i = end;
            }
            if (i < n) See(p[i++]);
        }
    }

    // The cleaned text ended at `length`; `cut` when a string left open was
    // dropped from its opening quote on.
    void End(uint64_t length, bool cut) {
        if (cut) {
            m_last = m_beforeString;
            m_outline.resize(m_outlineAtString);
        }
        if (m_tooDeep) Refuse("json text nests too deeply");
        if (!m_ok || !m_open.empty() || m_closedAt != length)
            Refuse("json brackets do not match");
        const bool balanced = length >= 2 && ((m_first == u'{' && m_last == u'}') ||
                                              (m_first == u'[' && m_last == u']'));
        if (!balanced) Refuse("json text is not one object or array");
        if (length > UINT32_MAX) Refuse("json text is too long");
    }

    // False when a value near the top holds more than one bracketed part, or
    // text beside one: its outline would not read as the text does.
    bool Plain() const { return m_plain; }
    std::u16string TakeOutline() { return std::move(m_outline); }
    std::vector<Sum> TakeSums() { return std::move(m_sums); }

private:
    void See(char16_t c) {
        const uint64_t at = m_seen++;
        if (at == 0) m_first = c;
        if (m_eliding) m_sums.back().Add(c);
        if (m_inString) {
            if (c == u'"') m_inString = false;
            Keep(c);
            return;
        }
        if (m_checkNext) {
            m_checkNext = false;
            if (c != u',' && c != u'}' && c != u']') m_plain = false;
        }
        if (c == u'"') {
            m_inString = true;
            m_beforeString = m_last;
            m_outlineAtString = m_outline.size();
            Keep(c);
        } else if (c == u'[' || c == u'{') {
            Open(c, at);
        } else if (c == u']' || c == u'}') {
            Close(c, at);
        } else {
            Keep(c);
        }
        m_last = c;
    }

    void Keep(char16_t c) {
        if (!m_eliding) m_outline.push_back(c);
        m_last = c;
    }

    void Open(char16_t c, uint64_t) {
        if (!m_ok) return;
        const size_t depth = m_open.size();
        if (depth == 0 && m_closedAt != 0) m_ok = false;
        if (depth == CJsonValue::kMaxWholeDepth) {
            m_ok = false;
            m_tooDeep = true;
            return;
        }
        // A value near the top is its bracketed part alone, or the outline
        // of it would not read as it does.
        if ((depth == 1 || depth == 2) && m_last != u':' && m_last != u',' && m_last != u'[')
            m_plain = false;
        if (c == u'[' && depth == kArrayDepth && !m_eliding) {
            m_outline += u'[';
            for (char digit : std::to_string(m_arrays++)) m_outline += char16_t(digit);
            m_eliding = true;
            m_sums.emplace_back();
        } else if (!m_eliding) {
            m_outline.push_back(c);
        }
        m_open.push_back(c == u'[' ? u']' : u'}');
    }

    void Close(char16_t c, uint64_t at) {
        if (!m_ok) return;
        if (m_open.empty() || m_open.back() != c) {
            m_ok = false;
            return;
        }
        m_open.pop_back();
        const size_t depth = m_open.size();
        if (m_eliding && depth == kArrayDepth) m_eliding = false;
        if (!m_eliding) m_outline.push_back(c);
        if (depth == 1 || depth == 2) m_checkNext = true;
        if (depth == 0) m_closedAt = at + 1;
    }

    std::vector<char16_t> m_open;
    bool m_ok = true, m_tooDeep = false, m_plain = true;
    bool m_inString = false, m_checkNext = false, m_eliding = false;
    uint64_t m_seen = 0, m_closedAt = 0;
    char16_t m_first = 0, m_last = 0, m_beforeString = 0;
    std::u16string m_outline;
    size_t m_outlineAtString = 0;
    uint32_t m_arrays = 0;
    std::vector<Sum> m_sums;  // of each marked array, after its "["
};

}  // namespace

CReplyArrays::CReplyArrays(std::u16string path, int64_t start, int64_t length,
                           std::vector<Sum> sums)
    : m_path(std::move(path)), m_start(start), m_length(length), m_sums(std::move(sums)) {}

CReplyArrays::~CReplyArrays() = default;

bool CReplyArrays::Ordinal(const CJsonValue& member, uint32_t& ordinal) {
    if (member.Type() != CJsonValue::kArray) return false;
    CJsonValue marker = member;
    const auto& inside = marker.Members();
    if (inside.size() != 1 || inside[0].Type() != CJsonValue::kNumber) return false;
    ordinal = uint32_t(inside[0].AsInt());
    return true;
}

void CReplyArrays::Restart() {
    m_file = std::make_unique<CFileCook>(kDiskFullNotice);
    if (!m_file->Open(m_path, plat::File::kRead)) throw std::runtime_error("reply file gone");
    m_file->Seek(m_start, plat::File::kBegin);
    m_cleaner = std::make_unique<CJsonCleanStream>();
    m_left = m_length;
    m_atEnd = false;
    m_pending.clear();
    m_cleaned.clear();
    m_at = 0;
    m_depth = 0;
    m_inString = false;
    m_nextOrdinal = 0;
}

bool CReplyArrays::Refill() {
    m_cleaned.clear();
    m_at = 0;
    while (m_cleaned.empty()) {
        if (m_atEnd) return false;
        std::string& bytes = m_pending;
        const size_t kept = bytes.size();
        const uint32_t want = uint32_t(std::min<int64_t>(m_left, kReplyReadChunk));
        bytes.resize(kept + want);
        const uint32_t got = want ? m_file->Read(bytes.data() + kept, want) : 0;
        bytes.resize(kept + got);
        m_left -= got;
        const size_t nul = bytes.find('\0', kept);
        if (nul != std::string::npos) bytes.resize(nul);
        if (got == 0 || nul != std::string::npos || m_left == 0) m_atEnd = true;
        const size_t whole = m_atEnd ? bytes.size() : WholeSequences(bytes);
        m_decoded.resize(whole);
        m_decoded.resize(DecodeUtf8(std::string_view(bytes).substr(0, whole), m_decoded.data()));
        bytes.erase(0, whole);
        m_cleaner->Feed(m_decoded.data(), m_decoded.size(), m_cleaned);
        if (m_cleaner->Ended()) m_atEnd = true;
    }
    return true;
}

inline bool CReplyArrays::Next(char16_t& c) {
    if (m_at == m_cleaned.size() && !Refill()) return false;
    c = m_cleaned[m_at++];
    return true;
}

void CReplyArrays::ForEachObject(uint32_t ordinal,
                                 const std::function<bool(const CJsonValue&)>& take) {
    if (!m_file || ordinal < m_nextOrdinal) Restart();
    const auto changed = [] { throw std::runtime_error("reply file changed"); };
    char16_t c;
    // Up to the array's opening bracket.
    for (;;) {
        if (!Next(c)) changed();
        if (m_inString) {
            m_inString = c != u'"';
        } else if (c == u'"') {
            m_inString = true;
        } else if (c == u'[' || c == u'{') {
            if (c == u'[' && m_depth == kArrayDepth && m_nextOrdinal++ == ordinal) {
                ++m_depth;
                break;
            }
            ++m_depth;
        } else if (c == u']' || c == u'}') {
            if (m_depth == 0) changed();
            --m_depth;
        }
    }
    // Its elements, split where the reader splits them: at a "," of the
    // array's own level; a ":" there ends what the reader takes of it.
    std::u16string element, batch;
    size_t inBatch = 0;
    bool taking = true;  // false once `take` has had enough
    bool ended = false;  // a ":" was met: no element from there on
    auto flush = [&] {
        if (inBatch == 0) return;
        batch += u']';
        CJsonValue elements = CJsonValue::Parse(std::move(batch));
        batch = std::u16string();
        inBatch = 0;
        for (const CJsonValue& shared : elements.Members()) {
            if (!taking) break;
            // A copy of our own expands the element and frees it again at once.
            CJsonValue value = shared;
            taking = take(value);
        }
    };
    auto complete = [&] {
        // Only objects are wanted; the reader classifies by the first and
        // last character.
        if (taking && !ended && element.size() >= 2 && element.front() == u'{' &&
            element.back() == u'}') {
            batch += inBatch == 0 ? u'[' : u',';
            batch += element;
            if (++inBatch == kBatchElements) flush();
        }
        element.clear();
    };
    const size_t level = kArrayDepth + 1;
    Sum sum;
    for (;;) {
        if (m_at == m_cleaned.size() && !Refill()) changed();
        if (m_inString) {
            // A string's characters up to and with its closing quote, at once.
            const char16_t* p = m_cleaned.data();
            const size_t n = m_cleaned.size();
            size_t end = FindUnit(p, m_at, n, u'"');
            if (end < n) {
                ++end;
                m_inString = false;
            }
            sum.Add(p + m_at, end - m_at);
            element.append(p + m_at, end - m_at);
            m_at = end;
            continue;
        }
        c = m_cleaned[m_at++];
        sum.Add(c);
        if (c == u'"') {
            m_inString = true;
        } else if (c == u'[' || c == u'{') {
            ++m_depth;
        } else if (c == u']' || c == u'}') {
            if (--m_depth < level) break;
        } else if (m_depth == level && c == u',') {
            complete();
            continue;
        } else if (m_depth == level && c == u':') {
            ended = true;  // the array is read no further
            continue;
        }
        element += c;
    }
    if (ordinal >= m_sums.size() || !(sum == m_sums[ordinal])) changed();
    complete();
    flush();
}

bool ReadBookReply(const std::u16string& path, bool trimToBraces, SyncReply& reply) {
    CFileCook file(kDiskFullNotice);
    if (!file.Open(path, plat::File::kRead)) {
        WRITE_LOGF(u"file open: %s %s\r\n", path, LastErrorText());
        return false;
    }
    const int64_t length = file.GetLength();
    int64_t start = 0, end = length;
    // A reply as it comes begins with its "{" and ends with its "}": the ends
    // of the file tell where its text lies, unless a NUL byte comes between.
    bool atTheEnds = trimToBraces && BracesAtTheEnds(file, length, start, end);
    if (!atTheEnds) FindBraces(file, length, trimToBraces, start, end);
    CJsonCleanStream cleaner;
    OutlineScan scan;
    for (;;) {
        file.Seek(start, plat::File::kBegin);
        std::u16string decoded, cleaned;
        const bool nul = ReadText(file, end - start, [&](std::string_view bytes) {
            if (cleaner.Ended()) return;
            decoded.resize(bytes.size());
            decoded.resize(DecodeUtf8(bytes, decoded.data()));
            cleaned.clear();
            cleaner.Feed(decoded.data(), decoded.size(), cleaned);
            scan.See(cleaned);
        });
        if (!(nul && atTheEnds)) break;
        // The text ends at the NUL byte: its last "}" is found before it.
        atTheEnds = false;
        FindBraces(file, length, trimToBraces, start, end);
        cleaner = CJsonCleanStream();
        scan = OutlineScan();
    }
    file.Close();
    const bool cut = cleaner.Finish();
    scan.End(cut ? cleaner.OpenStringAt() : cleaner.Kept(), cut);
    if (!scan.Plain()) return ReadSyncReply(path, trimToBraces, reply);
    ReadEnvelope(CJsonValue::Parse(scan.TakeOutline()), reply);
    reply.arrays = std::make_shared<CReplyArrays>(path, start, end - start, scan.TakeSums());
    return true;
}
