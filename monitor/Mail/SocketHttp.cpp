/*
 * Sends one HTTP/1.0 GET or POST and reads the reply until the server closes, falls silent or the
 * deadline passes. ParseHttpUrl splits the URL. SendRequest resolves the host, connects and, for
 * HTTPS, runs the handshake through CTlsClient, then reads through a Connection, which hides
 * whether the bytes are plain or TLS. The header comes a byte at a time; the body comes in pieces,
 * decoded by ChunkedBody when chunked, and goes to the sink or to memory. The outputs change only
 * on success, and m_fault tells a faulty reply apart from a failed connection.
 */
#include "monitor/Mail/SocketHttp.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "monitor/Files/Log.h"
#include "monitor/Mail/ChunkedBody.h"
#include "platform/Format.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/Time.h"

namespace {

// The Content-Length of a reply header, 0 when it has none.
size_t ContentLength(const std::string& header) {
    // The name is matched case-insensitively at the start of each line; "Content-Length: 1234\r\n"
    // gives 1234, with the digits stopping at the carriage return.
    static const std::string_view kName = "content-length:";
    for (size_t line = 0; line < header.size();) {
        size_t end = header.find('\n', line);
        if (end == std::string::npos) end = header.size();
        // The line must hold at least one character after the name to carry a value.
        if (end - line > kName.size()) {
            bool same = true;
            for (size_t k = 0; k < kName.size() && same; ++k)
                same = char(std::tolower(static_cast<unsigned char>(header[line + k]))) == kName[k];
            if (same) {
                size_t value = 0, at = line + kName.size();
                while (at < end && header[at] == ' ') ++at;
                for (; at < end && header[at] >= '0' && header[at] <= '9'; ++at) {
                    value = value * 10 + size_t(header[at] - '0');
                    // A value above 2^40 is read as no length, so the caller reserves nothing for
                    // it.
                    if (value > (size_t(1) << 40)) return 0;
                }
                return value;
            }
        }
        line = end + 1;
    }
    return 0;
}


// The largest piece that one body read asks for.
constexpr size_t kBodyChunk = 20479;

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Called on upper-cased text, so lower-case letters count as well; any other character, such as
// '/' or '?', ends the host.
bool IsHostChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// One connection, plain or TLS, read the same way.
class Connection {
public:
    Connection(plat::Socket& socket, CTlsClient* tls) : m_socket(socket), m_tls(tls) {}

    bool Send(std::string_view data) {
        return m_tls ? m_tls->Write(data.data(), data.size()) : m_socket.SendAll(data);
    }
    // One byte of the header; false at the end of the connection, on an error
    // or after the stall time-out.
    bool ReadByte(char& c) {
        if (m_tls) return m_tls->Read(&c, 1) == 1;
        return m_socket.Recv(&c, 1) == 1;
    }
    // The next piece of the body; 0 or less ends it.
    int64_t ReadPiece(char* buffer, size_t length, uint32_t plainIdleMs) {
        // Bounded only by the socket's receive time-out, which SendRequest shortens before each
        // piece.
        if (m_tls) return m_tls->Read(buffer, int(length));
        // When nothing is readable within the wait, the body ends the same way it does when the
        // connection closes.
        if (m_socket.WaitReadable(plainIdleMs) <= 0) return 0;
        return m_socket.Recv(buffer, length);
    }

private:
    plat::Socket& m_socket;
    CTlsClient* m_tls;
};

}  // namespace

bool ParseHttpUrl(std::string_view url, HttpUrlParts& parts) {
    std::string upper(url);
    for (auto& c : upper) c = UpperAscii(c);
    HttpUrlParts p;
    size_t colon = upper.find(':');
    size_t pos = 0;
    // With no colon anywhere, the whole text is host and path, read as HTTP.
    if (colon == std::string::npos) {
        p.scheme = "HTTP";
    } else {
        p.scheme = upper.substr(0, colon);
        pos = colon + 1;
        if (upper.compare(pos, 2, "//") == 0) pos += 2;
    }
    size_t end = pos;
    while (end < upper.size() && IsHostChar(upper[end])) ++end;
    std::string host = upper.substr(pos, end - pos);
    p.path = std::string(url.substr(end));
    p.port = 80;
    size_t portAt = host.find(':');
    if (portAt != std::string::npos) {
        std::string_view digits = std::string_view(host).substr(portAt + 1);
        unsigned value = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // An empty, partly numeric, zero or too large port fails the whole parse; "host:" and
        // "host:80x" both fail.
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
            value == 0 || value > 65535)
            return false;
        p.port = uint16_t(value);
        host.resize(portAt);
    }
    p.host = host;
    if (p.scheme == "HTTPS") {
        p.tls = true;
        // A port of 80 becomes 443 for HTTPS.
        if (p.port == 80) p.port = 443;
    } else if (p.scheme != "HTTP") {
        return false;
    }
    parts = std::move(p);
    return true;
}

bool SocketRequestHttp::SendRequest(bool post, std::string_view url, std::string_view body,
                                    std::string& request, std::string& header,
                                    std::string& replyBody) {
    // Cleared first, so that Fault() describes this request only.
    m_fault = SocketHttpFault::kNone;
    // Milliseconds left before the deadline (at most `cap`); 0 once it passed.
    auto left = [this](uint32_t cap) -> uint32_t {
        // For example, a deadline of 10000, now 9500 and cap 290000 give 500; with no deadline the
        // cap itself comes back. So left(1) is 1 until the deadline passes, then 0.
        if (m_deadline == 0) return cap;
        const uint64_t now = plat::TickCount64();
        return now >= m_deadline ? 0 : uint32_t(std::min<uint64_t>(cap, m_deadline - now));
    };
    auto timedOut = [this] {
        m_fault = SocketHttpFault::kTimedOut;
        return false;
    };
    HttpUrlParts u;
    if (!ParseHttpUrl(url, u)) return false;

    plat::Ipv4Address address = 0;
    // Lookup and connect failures return false with m_fault left at kNone, which tells them apart
    // from a faulty reply.
    if (u.host.empty() || !plat::ResolveIpv4(plat::Utf8ToUtf16(u.host), address)) return false;
    plat::Socket socket;
    if (!socket.Create() || !socket.Connect(address, u.port, m_timeouts.connectMs)) return false;
    // Set before the handshake, so stallMs also bounds each handshake read and each header read on
    // a plain connection.
    socket.SetReceiveTimeout(m_timeouts.stallMs);
    socket.SetSendTimeout(m_timeouts.stallMs);

    CTlsClient tls;
    if (u.tls) {
        // Without settings given to this object, the ini is read again for every request.
        TlsSettings settings = m_tls ? *m_tls : ReadTlsSettings();
        if (tls.Connect(socket, u.host, settings) != CTlsClient::kTlsOk) {
            WRITE_LOGF(u"SocketRequestHttp TLS %s:%u %s\r\n", u.host, u.port, tls.ErrorText());
            return false;
        }
    }
    Connection conn(socket, u.tls ? &tls : nullptr);

    std::string text = post ? "POST " : "GET ";
    text += u.path.empty() ? "/" : u.path;
    // HTTP/1.0 lets the server mark the body's end by closing the connection, which is the end the
    // body loop waits for.
    text += " HTTP/1.0\r\n";
    text += "User-Agent: QuillnetM-PluginMonitor\r\n";
    // An empty POST body sends no Content-Length line and no body.
    if (post && !body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Host: " + u.host + "\r\n";
    if (post) text += "Content-Type: application/x-www-form-urlencoded\r\n";
    text += "\r\n";
    if (!conn.Send(text) || (post && !body.empty() && !conn.Send(body))) return false;
    // Appended only after sending, so `request` records the body without sending it twice.
    if (post) text += body;

    // The header ends at an empty line: a line feed with nothing but carriage
    // returns before it on its line.
    std::string replyHeader;
    // Starts true, so a reply whose first byte is a line feed has an empty header.
    bool lineBlank = true;
    char c;
    if (left(m_timeouts.stallMs) == 0) return timedOut();
    // One receive time-out covers every header byte, capped at what is left before the deadline.
    socket.SetReceiveTimeout(left(m_timeouts.stallMs));
    // Byte by byte, so the first body byte stays in the socket. With "HTTP/1.0 200 OK\r\n\r\n",
    // the first line feed follows text and resets the flag, the carriage return keeps it, and the
    // next line feed stops. A connection that closes first leaves the header as far as it came.
    while (conn.ReadByte(c)) {
        replyHeader += c;
        // Only the header counts against the limit here; the body loop counts both.
        if (replyHeader.size() > m_replyLimit) {
            m_fault = SocketHttpFault::kTooLarge;
            return false;
        }
        if (left(1) == 0) return timedOut();
        if (c == '\n') {
            if (lineBlank) break;
            lineBlank = true;
        } else if (c != '\r') {
            lineBlank = false;
        }
    }

    std::string replyData;
    // A sink that declines leaves the body to be collected in replyData.
    const bool streamed = m_sink && m_sink->Begin(replyHeader);
    // Room for the announced length at once: a body grown by doubling would
    // briefly need three times its size.
    const size_t announced = ContentLength(replyHeader);
    if (!streamed && announced > 0 && announced <= m_replyLimit) replyData.reserve(announced);
    std::string buffer(kBodyChunk, '\0');
    size_t received = 0;
    const bool chunked = IsChunkedReply(replyHeader);
    ChunkedBody chunks;
    std::string decoded;
    for (;;) {
        if (left(1) == 0) return timedOut();
        // A TLS read has no wait of its own, so its receive time-out is cut to the deadline before
        // every piece.
        if (u.tls) socket.SetReceiveTimeout(left(m_timeouts.stallMs));
        int64_t n =
            conn.ReadPiece(buffer.data(), buffer.size(), left(m_timeouts.plainIdleMs));
        // A read that ends after the deadline counts as a time-out, not as the end of the body.
        if (n <= 0) {
            if (left(1) == 0) return timedOut();
            break;
        }
        // Counts the raw bytes, chunk framing included, before decoding.
        if (replyHeader.size() + received + size_t(n) > m_replyLimit) {
            m_fault = SocketHttpFault::kTooLarge;
            return false;
        }
        received += size_t(n);
        std::string_view piece(buffer.data(), size_t(n));
        ChunkedBody::State state = ChunkedBody::kMore;
        if (chunked) {
            decoded.clear();
            state = chunks.Feed(piece, decoded);
            if (state == ChunkedBody::kBad) {
                WRITE_LOG(u"SocketRequestHttp: the chunked reply is broken\r\n");
                m_fault = SocketHttpFault::kBadChunks;
                return false;
            }
            // A piece that held only framing decodes to nothing and adds nothing.
            piece = decoded;
        }
        if (!piece.empty()) {
            if (streamed)
                m_sink->Take(piece);
            else
                replyData.append(piece);
        }
        // The last chunk ends the reading even while the connection stays open.
        if (state == ChunkedBody::kDone) break;
    }
    // A close before the terminating chunk is a failure, not a short body.
    if (chunked && !chunks.Whole()) {
        WRITE_LOG(u"SocketRequestHttp: the chunked reply ended before its last chunk\r\n");
        m_fault = SocketHttpFault::kCutChunks;
        return false;
    }

    // Shutdown needs the socket still open to send its notice, so it comes before the socket's
    // Close; the TLS objects are freed last.
    tls.Shutdown();
    socket.Close();
    tls.Close();
    // The outputs are written only here, so every earlier return leaves them as they were.
    request = std::move(text);
    header = std::move(replyHeader);
    replyBody = std::move(replyData);
    return true;
}
