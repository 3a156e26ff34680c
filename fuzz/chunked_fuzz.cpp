// libFuzzer target for the chunked-body decoder: the stream cut into pieces
// of any sizes gives what a plain decoding of the whole stream gives, the same
// body, the same end (more to come, done, broken) and the same wholeness.
// The first byte seeds the cuts.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzFolder.h"
#include "fuzz/support/ReferenceChunked.h"
#include "monitor/Mail/ChunkedBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qnfuzz::Check;
    if (size == 0) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    std::string_view stream = qnfuzz::Bytes(data + 1, size - 1);
    const qnfuzz::ChunkedResult expected = qnfuzz::DecodeChunkedReference(stream);

    ChunkedBody decoder;
    std::string body;
    ChunkedBody::State state = decoder.Feed({}, body);
    // Pieces of 0 to 16 bytes.
    for (size_t at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        std::string_view piece = stream.substr(at, (seed >> 16) % 17);
        state = decoder.Feed(piece, body);
        at += piece.size();
    }
    const ChunkedBody::State want =
        expected.state == qnfuzz::ChunkedResult::kBad    ? ChunkedBody::kBad
        : expected.state == qnfuzz::ChunkedResult::kDone ? ChunkedBody::kDone
                                                         : ChunkedBody::kMore;
    Check(state == want);
    Check(body == expected.body);
    if (state != ChunkedBody::kBad) Check(decoder.Whole() == expected.whole);
    // Once done or broken, what follows changes nothing.
    if (state != ChunkedBody::kMore) {
        std::string after;
        Check(decoder.Feed("1\r\nx\r\n0\r\n\r\n", after) == state);
        Check(after.empty());
    }
    return 0;
}
