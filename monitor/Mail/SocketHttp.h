// The monitor's own HTTP/1.0 client: one request over one TCP connection, plain
// or TLS, with the whole reply collected in memory (a chunked body decoded). The web calls send every
// POST through it first. It keeps no state between requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/Mail/TlsClient.h"

// A URL as the client reads it: scheme and host upper-cased, the path as given.
struct HttpUrlParts {
    std::string scheme;
    std::string host;
    uint16_t port = 80;
    std::string path;
    bool tls = false;
};
// False for a scheme other than HTTP and HTTPS or a port that is no number.
bool ParseHttpUrl(std::string_view url, HttpUrlParts& parts);

struct SocketHttpTimeouts {
    uint32_t connectMs = 30000;
    // A plain server silent this long has sent its whole body.
    uint32_t plainIdleMs = 2000;
    // Longest silence in the reply header, the TLS handshake and a TLS body;
    // it ends that part of the exchange as the end of the connection would.
    uint32_t stallMs = 290000;
};

// Why a request failed, when the reply itself was at fault.
enum class SocketHttpFault {
    kNone,
    kTooLarge,    // longer than the limit
    kBadChunks,   // a chunked body that is no chunked body
    kCutChunks,   // a chunked body that ended before its last chunk
    kTimedOut,    // the deadline passed before the reply was whole
};

// Takes a reply body piece by piece as it arrives instead of the body being
// collected in memory.
class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // The header is whole: true to be handed the body.
    virtual bool Begin(const std::string& header) = 0;
    virtual void Take(std::string_view piece) = 0;
};

class SocketRequestHttp {
public:
    // More than any address book needs; a longer reply is a failure.
    static constexpr size_t kDefaultReplyLimit = size_t(256) << 20;

    SocketRequestHttp() = default;
    virtual ~SocketRequestHttp() = default;

    void SetTimeouts(const SocketHttpTimeouts& timeouts) { m_timeouts = timeouts; }
    // Header and body together.
    void SetReplyLimit(size_t bytes) { m_replyLimit = bytes; }
    // Without this, sysconfig.ini decides at each request.
    void SetTlsSettings(const TlsSettings& settings) { m_tls = settings; }
    // The body of a reply whose header the sink accepts goes to the sink, and
    // the `replyBody` of SendRequest stays empty. The limit still applies.
    void SetBodySink(HttpBodySink* sink) { m_sink = sink; }
    // The tick (plat::TickCount64) by which the whole reply must be in, however
    // steadily it arrives; 0 for none.
    void SetDeadline(uint64_t tick) { m_deadline = tick; }

    // True when the exchange completed: `request` holds what was sent, `header`
    // and `body` what came back (an empty header is still a completed exchange).
    // False on any failure, with the outputs untouched.
    bool SendRequest(bool post, std::string_view url, std::string_view body, std::string& request,
                     std::string& header, std::string& replyBody);
    // After a failed SendRequest: the reply passed the limit. No other client
    // should then fetch it again.
    bool ReplyTooLarge() const { return m_fault == SocketHttpFault::kTooLarge; }
    // After a failed SendRequest: what was wrong with the reply, if anything.
    // A chunked body is decoded; one that is broken or cut fails whole.
    SocketHttpFault Fault() const { return m_fault; }

private:
    SocketHttpTimeouts m_timeouts;
    size_t m_replyLimit = kDefaultReplyLimit;
    SocketHttpFault m_fault = SocketHttpFault::kNone;
    uint64_t m_deadline = 0;
    std::optional<TlsSettings> m_tls;
    HttpBodySink* m_sink = nullptr;
};
