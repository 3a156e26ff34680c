// libFuzzer target for the socket HTTP client's reading of a reply: its head up
// to the first blank line, then its body, plain or chunked, collected or handed
// to a sink, under a size limit. The reply comes from a peer on the loopback
// interface; what the client returns is held against the reply's bytes.
//
// The first byte: bit 0 hands the body to a sink, bit 1 sets a small limit
// (the next byte's value, times 16).
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzPeer.h"
#include "fuzz/support/ReferenceChunked.h"
#include "monitor/Mail/ChunkedBody.h"
#include "monitor/Mail/SocketHttp.h"

namespace {

using qnfuzz::Check;

class CollectingSink : public HttpBodySink {
public:
    bool Begin(const std::string& header) override {
        header_ = header;
        return true;
    }
    void Take(std::string_view piece) override { body_.append(piece); }
    std::string header_, body_;
};

// Where the head ends: after the line feed of the first line that holds
// nothing but carriage returns; the whole reply when none does.
size_t HeadLength(std::string_view reply) {
    bool blank = true;
    for (size_t i = 0; i < reply.size(); ++i) {
        if (reply[i] == '\n') {
            if (blank) return i + 1;
            blank = true;
        } else if (reply[i] != '\r') {
            blank = false;
        }
    }
    return reply.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static qnfuzz::FuzzPeer peer;
    const bool sinkUsed = data[0] & 1;
    const bool small = data[0] & 2;
    const size_t limit = small ? size_t(data[1]) * 16 : SocketRequestHttp::kDefaultReplyLimit;
    const std::string_view reply = qnfuzz::Bytes(data + 2, size - 2);
    peer.SetReply(reply);

    SocketRequestHttp http;
    SocketHttpTimeouts timeouts;
    timeouts.connectMs = 5000;
    timeouts.plainIdleMs = 5000;
    timeouts.stallMs = 5000;
    http.SetTimeouts(timeouts);
    http.SetReplyLimit(limit);
    CollectingSink sink;
    if (sinkUsed) http.SetBodySink(&sink);
    std::string request, header, body;
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/sync?a=1";
    const bool ok = http.SendRequest(true, url, "x=1", request, header, body);

    const std::string_view head = reply.substr(0, HeadLength(reply));
    const std::string_view rest = reply.substr(head.size());
    if (head.size() > limit) {
        Check(!ok && http.Fault() == SocketHttpFault::kTooLarge);
        return 0;
    }
    // A body that passes the limit may be cut short by a chunked body's end
    // before its last bytes are read, so only a reply within it is held
    // against the whole decoding.
    if (reply.size() > limit) {
        Check(ok || http.Fault() == SocketHttpFault::kTooLarge ||
              IsChunkedReply(std::string(head)));
        return 0;
    }
    std::string expected(rest);
    if (IsChunkedReply(std::string(head))) {
        qnfuzz::ChunkedResult decoded = qnfuzz::DecodeChunkedReference(rest);
        if (decoded.state == qnfuzz::ChunkedResult::kBad) {
            Check(!ok && http.Fault() == SocketHttpFault::kBadChunks);
            return 0;
        }
        if (!decoded.whole) {
            Check(!ok && http.Fault() == SocketHttpFault::kCutChunks);
            return 0;
        }
        expected = decoded.body;
    }
    Check(ok);
    Check(http.Fault() == SocketHttpFault::kNone);
    Check(header == head);
    Check(request.rfind("POST /sync?a=1 HTTP/1.0\r\n", 0) == 0);
    if (sinkUsed) {
        Check(sink.header_ == head);
        Check(body.empty());
        Check(sink.body_ == expected);
    } else {
        Check(body == expected);
    }
    return 0;
}
