// The body of a reply sent with "Transfer-Encoding: chunked", decoded piece by
// piece as it arrives: each chunk is a hexadecimal size line (anything after a
// ";" ignored), that many bytes and a line end; a chunk of size 0 ends the
// body, followed by trailer lines up to an empty one. A server should not send
// it to an HTTP/1.0 client, but some do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether a reply header announces a chunked body.
bool IsChunkedReply(std::string_view header);

class ChunkedBody {
public:
    enum State { kMore, kDone, kBad };

    // Appends what `piece` holds of the body to `out`. kBad once the stream is
    // no chunked body (a size that is no number, bytes where a line end
    // belongs); kDone once the last chunk came (what follows is ignored).
    State Feed(std::string_view piece, std::string& out);
    // The last chunk came: the body is whole.
    bool Whole() const { return m_phase == kTrailerLine || m_phase == kEnd; }

private:
    enum Phase { kSize, kExtension, kSizeEnd, kData, kDataCr, kDataLf, kTrailerLine, kEnd, kBroken };

    void LineDone();

    Phase m_phase = kSize;
    uint64_t m_size = 0;
    int m_digits = 0;
    bool m_lineEmpty = true;  // in the trailer
};
