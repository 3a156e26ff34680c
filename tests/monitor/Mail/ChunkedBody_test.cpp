/*
 * Tests ChunkedBody, a decoder of HTTP chunked transfer encoding that works piece by piece. Feed
 * takes the next piece of the stream, appends the decoded data to the caller's string and returns
 * kMore, kDone or kBad. Whole is read once feeding stops. Every case must give the same state,
 * body and Whole whether the stream arrives at once or in 1-, 2- or 5-byte pieces. IsChunkedReply
 * decides from the reply header alone.
 */
#include "monitor/Mail/ChunkedBody.h"

#include <gtest/gtest.h>

namespace {

struct Decoded {
    ChunkedBody::State state;
    std::string body;
    bool whole;
};

// The stream fed in pieces of `piece` bytes (0: at once).
Decoded Decode(std::string_view stream, size_t piece = 0) {
    ChunkedBody chunks;
    Decoded d{ChunkedBody::kMore, "", false};
    // A piece of 0 means one Feed of the whole stream. An empty stream gets 1 so the step is never
    // zero.
    if (piece == 0) piece = stream.size() ? stream.size() : 1;
    // Feeding stops as soon as the state leaves kMore, so bytes after the end or after an error
    // are never passed in.
    for (size_t at = 0; at < stream.size() && d.state == ChunkedBody::kMore; at += piece)
        d.state = chunks.Feed(stream.substr(at, piece), d.body);
    d.whole = chunks.Whole();
    return d;
}

TEST(ChunkedBody, DecodesWhateverThePiecesTheStreamArrivesIn) {
    struct Case {
        const char* name;
        std::string stream;
        ChunkedBody::State state;
        std::string body;
        bool whole;
    } cases[] = {
        {"two chunks", "7\r\n{\"a\":\"u\r\n5\r\n4@c\"}\r\n0\r\n\r\n", ChunkedBody::kDone,
         "{\"a\":\"u4@c\"}", true},
        // A character split between chunks comes out whole.
        {"split character", "2\r\n\xE7\x8E\r\n1\r\n\x8B\r\n0\r\n\r\n", ChunkedBody::kDone,
         "\xE7\x8E\x8B", true},
        {"sizes in either case, extensions, trailers",
         "A;name=v\r\n0123456789\r\nb \r\nabcdefghijk\r\n0\r\nX-T: 1\r\n\r\nignored",
         ChunkedBody::kDone, "0123456789abcdefghijk", true},
        {"bare line feeds", "3\nabc\n0\n\n", ChunkedBody::kDone, "abc", true},
        {"no final empty line yet", "3\r\nabc\r\n0\r\n", ChunkedBody::kMore, "abc", true},
        {"cut inside a chunk", "a\r\n01234", ChunkedBody::kMore, "01234", false},
        {"a size that is no number", "zz\r\nabc\r\n", ChunkedBody::kBad, "", false},
        {"no size at all", "\r\nabc\r\n", ChunkedBody::kBad, "", false},
        {"data longer than its size", "2\r\nabc\r\n0\r\n\r\n", ChunkedBody::kBad, "ab", false},
        {"a size beyond any reply", "10000000000\r\n", ChunkedBody::kBad, "", false},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(0), size_t(1), size_t(2), size_t(5)}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            Decoded d = Decode(c.stream, piece);
            EXPECT_EQ(d.state, c.state);
            EXPECT_EQ(d.body, c.body);
            EXPECT_EQ(d.whole, c.whole);
        }
    }
}

// The header name is matched regardless of case and without a space after the colon, and "chunked"
// may sit anywhere in a value list. The same words inside another header's value do not count.
TEST(ChunkedBody, TheHeaderTellsAChunkedReply) {
    EXPECT_TRUE(IsChunkedReply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"));
    EXPECT_TRUE(IsChunkedReply("HTTP/1.1 200 OK\r\nX: 1\r\ntransfer-encoding:gzip, Chunked\r\n\r\n"));
    EXPECT_FALSE(IsChunkedReply("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n"));
    EXPECT_FALSE(IsChunkedReply("HTTP/1.0 200 OK\r\nX-Note: Transfer-Encoding: chunked\r\n\r\n"));
}

}  // namespace
