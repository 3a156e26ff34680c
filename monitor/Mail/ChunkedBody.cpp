/*
 * Decodes a chunked reply body incrementally with a byte-level state machine. Its phase, remaining
 * chunk size and digit count persist between calls to Feed, so a size line or a chunk may be split
 * across any number of pieces. IsChunkedReply decides from the header whether this decoder is
 * needed.
 */
#include "monitor/Mail/ChunkedBody.h"

#include <algorithm>
#include <cctype>

namespace {

// Larger chunks than any reply may carry are a broken stream, not a number
// to overflow.
constexpr int kMaxSizeDigits = 10;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool IsChunkedReply(std::string_view header) {
    const std::string lower = Lower(header);
    static const std::string_view kName = "\ntransfer-encoding:";
    // The name is searched with a leading newline, so only a header line after the first can
    // match, and every occurrence is tried; "gzip, chunked" matches because chunked anywhere in
    // the rest of that line counts.
    for (size_t at = lower.find(kName); at != std::string::npos; at = lower.find(kName, at + 1)) {
        size_t end = lower.find('\n', at + 1);
        std::string_view value = std::string_view(lower).substr(
            at + kName.size(), end == std::string::npos ? std::string::npos : end - at - kName.size());
        if (value.find("chunked") != std::string_view::npos) return true;
    }
    return false;
}

// A size line with no digits is broken; "1a\r\n" starts 26 bytes of data, while "0\r\n" starts the
// trailer with an empty current line.
void ChunkedBody::LineDone() {
    if (m_digits == 0) {
        m_phase = kBroken;
        return;
    }
    m_phase = m_size == 0 ? kTrailerLine : kData;
    m_lineEmpty = true;
}

ChunkedBody::State ChunkedBody::Feed(std::string_view piece, std::string& out) {
    size_t at = 0;
    while (at < piece.size() && m_phase != kEnd && m_phase != kBroken) {
        const char c = piece[at];
        switch (m_phase) {
            case kSize: {
                ++at;
                int value = HexValue(c);
                if (value >= 0) {
                    // Ten digits bound the size by 16^10 - 1, far inside uint64_t, so an eleventh
                    // digit breaks the stream before any overflow is possible.
                    if (++m_digits > kMaxSizeDigits) m_phase = kBroken;
                    m_size = m_size * 16 + uint64_t(value);
                } else if (c == ';' || c == ' ' || c == '\t') {
                    m_phase = kExtension;
                } else if (c == '\r') {
                    m_phase = kSizeEnd;
                } else if (c == '\n') {
                    LineDone();
                } else {
                    m_phase = kBroken;
                }
                break;
            }
            case kExtension:
                ++at;
                if (c == '\r') m_phase = kSizeEnd;
                if (c == '\n') LineDone();
                break;
            case kSizeEnd:
                ++at;
                if (c == '\n')
                    LineDone();
                else
                    m_phase = kBroken;
                break;
            case kData: {
                // Takes as much of the chunk as this piece holds: with 26 left and 10 bytes after
                // at, 10 are appended, 16 remain and the next piece continues in this phase.
                size_t n = size_t(std::min<uint64_t>(m_size, piece.size() - at));
                out.append(piece.substr(at, n));
                at += n;
                m_size -= n;
                if (m_size == 0) m_phase = kDataCr;
                break;
            }
            case kDataCr:
            case kDataLf:
                ++at;
                if (c == '\r' && m_phase == kDataCr) {
                    m_phase = kDataLf;
                } else if (c == '\n') {
                    m_phase = kSize;
                    m_digits = 0;
                } else {
                    m_phase = kBroken;
                }
                break;
            case kTrailerLine:
                // m_lineEmpty is true on entry, so a CRLF right after the final size line ends the
                // body; a trailer line such as "X: y\r\n" clears it, and its newline sets it back
                // for the empty line that ends.
                ++at;
                if (c == '\n') {
                    if (m_lineEmpty) m_phase = kEnd;
                    m_lineEmpty = true;
                } else if (c != '\r') {
                    m_lineEmpty = false;
                }
                break;
            case kEnd:
            case kBroken:
                break;
        }
    }
    if (m_phase == kBroken) return kBad;
    return m_phase == kEnd ? kDone : kMore;
}
