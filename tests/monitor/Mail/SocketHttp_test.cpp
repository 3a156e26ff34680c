/*
 * Tests the socket HTTP client. ParseHttpUrl splits a URL into an upper-cased scheme and host, a
 * port and a case-kept path. SocketRequestHttp builds HTTP/1.0 requests, splits the reply into
 * header and body, decodes chunked replies, enforces a reply size limit and timeouts, and checks
 * server certificates. Most tests use a LoopbackServer whose handler reads the request and then
 * scripts the reply; TLS tests start a Mailsim process. A failed request must leave the caller's
 * output strings as they were and report its reason through Fault().
 */
#include "monitor/Mail/SocketHttp.h"

#include <gtest/gtest.h>

#include "support/LoopbackServer.h"
#include "support/TestCerts.h"
#include "support/Mailsim.h"
#include "support/TestFolder.h"
#include "platform/Time.h"

namespace {

using qntest::LoopbackServer;

// rest is appended as the path; an empty rest gives a URL with no path.
std::string Local(uint16_t port, const std::string& rest) {
    return "http://127.0.0.1:" + std::to_string(port) + rest;
}

// Connect 5000 ms, plain idle 100 ms, stall 200 ms, so cases where the server goes silent finish
// within a fraction of a second.
SocketHttpTimeouts ShortTimeouts() {
    SocketHttpTimeouts t;
    t.connectMs = 5000;
    t.plainIdleMs = 100;
    t.stallMs = 200;
    return t;
}

TEST(ParseHttpUrl, SchemeHostPortAndPath) {
    // Only the return value is checked for failing cases. An explicit :80 on https is reported as
    // 443, while 8443 is kept. A URL without a scheme, or with "http:" and no slashes, is read as
    // HTTP on port 80. Empty ports, ports above 65535 and non-digit ports fail.
    struct Case {
        const char* url;
        bool ok;
        const char* scheme;
        const char* host;
        uint16_t port;
        const char* path;
        bool tls;
    } cases[] = {
        {"https://mail.example.com/api/x", true, "HTTPS", "MAIL.EXAMPLE.COM", 443, "/api/x", true},
        {"HTTPS://Mail.Example.com/api", true, "HTTPS", "MAIL.EXAMPLE.COM", 443, "/api", true},
        {"https://h:80/p", true, "HTTPS", "H", 443, "/p", true},
        {"https://h:8443/p", true, "HTTPS", "H", 8443, "/p", true},
        {"http://h.example:8080/Api/Get?A=b", true, "HTTP", "H.EXAMPLE", 8080, "/Api/Get?A=b",
         false},
        {"h.example/p", true, "HTTP", "H.EXAMPLE", 80, "/p", false},
        {"http://h", true, "HTTP", "H", 80, "", false},
        {"http:h-1.example/x", true, "HTTP", "H-1.EXAMPLE", 80, "/x", false},
        {"ftp://h/x", false, "", "", 0, "", false},
        {"http://h:/x", false, "", "", 0, "", false},
        {"http://h:99999/x", false, "", "", 0, "", false},
        {"http://h:8o/x", false, "", "", 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrlParts p;
        ASSERT_EQ(ParseHttpUrl(c.url, p), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(p.scheme, c.scheme);
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.tls, c.tls);
    }
}

TEST(SocketRequestHttp, PostSendsTheRequestTextAndCollectsTheReply) {
    std::string seen;
    // The handler records exactly the bytes that arrived, then replies with one header and a JSON
    // body, and the connection ends.
    LoopbackServer server([&](plat::Socket& peer) {
        seen = LoopbackServer::ReadRequest(peer);
        peer.SendAll(std::string_view("HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\n{\"ret\":0}"));
    });
    SocketRequestHttp client;
    client.SetTimeouts(ShortTimeouts());
    std::string request, header, body;
    // The host is written to the Host header upper-cased. Content-Length is 6 for "&a=1 2", and
    // the form data is sent as given, space included.
    ASSERT_TRUE(client.SendRequest(
        true, "http://localhost:" + std::to_string(server.Port()) + "/api/Mailbox", "&a=1 2",
        request, header, body));
    const std::string expected =
        "POST /api/Mailbox HTTP/1.0\r\n"
        "User-Agent: QuillnetM-PluginMonitor\r\n"
        "Content-Length: 6\r\n"
        "Host: LOCALHOST\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "\r\n"
        "&a=1 2";
    EXPECT_EQ(seen, expected);
    // The request output equals the bytes the server read, so callers hold exactly what was sent.
    EXPECT_EQ(request, expected);
    // The header output keeps the blank line that ends the header; the body is everything after
    // it.
    EXPECT_EQ(header, "HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\n");
    EXPECT_EQ(body, "{\"ret\":0}");
}

TEST(SocketRequestHttp, GetSendsNoBodyNoLengthAndNoExtraHeader) {
    std::string seen;
    LoopbackServer server([&](plat::Socket& peer) {
        seen = LoopbackServer::ReadRequest(peer);
        peer.SendAll(std::string_view("HTTP/1.0 204 No Content\r\n\r\n"));
    });
    SocketRequestHttp client;
    client.SetTimeouts(ShortTimeouts());
    std::string request, header, body;
    ASSERT_TRUE(
        client.SendRequest(false, Local(server.Port(), ""), "ignored", request, header, body));
    EXPECT_EQ(seen,
              "GET / HTTP/1.0\r\nUser-Agent: QuillnetM-PluginMonitor\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(body, "");
}

TEST(SocketRequestHttp, FailuresLeaveTheOutputsAlone) {
    // A port nobody listens on.
    uint16_t closedPort;
    {
        plat::Socket s;
        // The socket listens on a port chosen by the system and closes at the end of this scope,
        // leaving a port that was free a moment ago as the refused target.
        ASSERT_TRUE(s.ListenLoopback());
        closedPort = s.LocalPort();
    }
    LoopbackServer big([](plat::Socket& peer) {
        LoopbackServer::ReadRequest(peer);
        peer.SendAll(std::string("HTTP/1.0 200 OK\r\n\r\n") + std::string(5000, 'x'));
    });
    struct Case {
        std::string name, url;
        size_t limit;
    } cases[] = {
        {"unknown scheme", "ftp://127.0.0.1:" + std::to_string(big.Port()) + "/x", 1 << 20},
        {"unknown host", "http://nonexistent.invalid/x", 1 << 20},
        {"refused", Local(closedPort, "/x"), 1 << 20},
        {"reply over the limit", Local(big.Port(), "/x"), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SocketRequestHttp client;
        client.SetTimeouts(ShortTimeouts());
        client.SetReplyLimit(c.limit);
        // Any write to an output on failure would change the concatenated "rhb".
        std::string request = "r", header = "h", body = "b";
        EXPECT_FALSE(client.SendRequest(true, c.url, "&x=1", request, header, body));
        EXPECT_EQ(request + header + body, "rhb");
    }
    // The unknown scheme never got as far as connecting.
    EXPECT_EQ(big.Accepted(), 1);
}

TEST(SocketRequestHttp, HeaderAndBodyEndWhereTheServerStops) {
    // Each case scripts the server after it has read the request. SendRequest must return true in
    // every case, with the header and body being whatever arrived before the server closed or went
    // silent.
    struct Case {
        const char* name;
        std::function<void(plat::Socket&)> serve;
        const char* header;
        const char* body;
    } cases[] = {
        {"closed inside the header",
         [](plat::Socket& p) { p.SendAll(std::string_view("HTTP/1.0 200 OK\r\nX-Cut")); },
         "HTTP/1.0 200 OK\r\nX-Cut", ""},
        {"bare line feeds",
         [](plat::Socket& p) { p.SendAll(std::string_view("HTTP/1.0 200 OK\nA: b\n\r\r\n{}")); },
         "HTTP/1.0 200 OK\nA: b\n\r\r\n", "{}"},
        {"silent in the middle of the body",
         [](plat::Socket& p) {
             // Part of the body is sent, then the server waits for the client to close. The client
             // stops at its silence limit and keeps only the part, so the rest goes to a
             // connection the client has left.
             p.SendAll(std::string_view("HTTP/1.0 200 OK\r\n\r\n{\"part\""));
             LoopbackServer::WaitForClose(p);
             p.SendAll(std::string_view(",\"rest\":1}"));
         },
         "HTTP/1.0 200 OK\r\n\r\n", "{\"part\""},
        {"silent from the start", [](plat::Socket& p) { LoopbackServer::WaitForClose(p); }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&](plat::Socket& peer) {
            LoopbackServer::ReadRequest(peer);
            c.serve(peer);
        });
        SocketRequestHttp client;
        client.SetTimeouts(ShortTimeouts());
        std::string request, header, body;
        ASSERT_TRUE(
            client.SendRequest(true, Local(server.Port(), "/x"), "&a=1", request, header, body));
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(body, c.body);
    }
}

// A server that answers an HTTP/1.0 request in chunks anyway: the body is
// decoded, and one that is broken or cut fails whole, saying why.
TEST(SocketRequestHttp, AChunkedReplyIsDecodedOrRefusedWhole) {
    // HTTP/1.1 header announcing chunked transfer. In "whole", the 8-byte chunk ends inside a
    // three-byte UTF-8 character (E7 8E), and the 3-byte chunk starts with its last byte (8B);
    // decoding must join them. "zz" is not a hex size (kBadChunks). "cut" ends without the
    // zero-size chunk (kCutChunks).
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        SocketHttpFault fault;
        std::string body;
    } cases[] = {
        {"whole", head + "8\r\n{\"n\":\"\xE7\x8E\r\n3\r\n\x8B\"}\r\n0\r\n\r\n", true,
         SocketHttpFault::kNone, "{\"n\":\"\xE7\x8E\x8B\"}"},
        {"broken", head + "7\r\n{\"n\":1}\r\nzz\r\n", false, SocketHttpFault::kBadChunks, ""},
        {"cut", head + "7\r\n{\"n\":1}\r\n", false, SocketHttpFault::kCutChunks, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&](plat::Socket& peer) {
            LoopbackServer::ReadRequest(peer);
            peer.SendAll(c.reply);
        });
        SocketRequestHttp client;
        client.SetTimeouts(ShortTimeouts());
        std::string request, header, body = "untouched";
        ASSERT_EQ(client.SendRequest(true, Local(server.Port(), "/x"), "&a=1", request, header, body),
                  c.ok);
        EXPECT_EQ(client.Fault(), c.fault);
        // On failure the body must keep its prior value; no partly decoded text is handed back.
        EXPECT_EQ(body, c.ok ? c.body : "untouched");
    }
}

// A reply that keeps coming a byte at a time ends at the deadline, whatever
// the silence limits say.
TEST(SocketRequestHttp, AReplyThatNeverEndsEndsAtTheDeadline) {
    for (bool inHeader : {true, false}) {
        SCOPED_TRACE(inHeader ? "in the header" : "in the body");
        LoopbackServer server([&](plat::Socket& peer) {
            LoopbackServer::ReadRequest(peer);
            // Only the body case sends the header first; in the other case the trickle starts
            // inside the header.
            if (!inHeader) peer.SendAll(std::string_view("HTTP/1.0 200 OK\r\n\r\n"));
            // At most half a minute of bytes, ten a second, until the client leaves.
            for (int i = 0; i < 300 && peer.SendAll(std::string_view("x")); ++i)
                plat::Sleep(100);
        });
        SocketRequestHttp client;
        SocketHttpTimeouts timeouts = ShortTimeouts();
        // The silence limits are raised to 2000 ms, above the 500 ms deadline, and a byte every
        // 100 ms never lets them trigger, so only the deadline can end the read.
        timeouts.plainIdleMs = 2000;
        timeouts.stallMs = 2000;
        client.SetTimeouts(timeouts);
        // The deadline is an absolute TickCount64 value in milliseconds.
        client.SetDeadline(plat::TickCount64() + 500);
        std::string request, header, body;
        EXPECT_FALSE(
            client.SendRequest(true, Local(server.Port(), "/x"), "&a=1", request, header, body));
        EXPECT_EQ(client.Fault(), SocketHttpFault::kTimedOut);
    }
}

class SocketHttpTls : public ::testing::Test {
protected:
    // One Mailsim for the whole suite, started with the reply body {"tls":1} and shared by all its
    // tests; it is deleted once the suite ends.
    static void SetUpTestSuite() { s_sim = new qntest::Mailsim({"--body", "{\"tls\":1}"}); }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }

    // Sends a POST to the simulator's https port using the host as given, with TLS settings chosen
    // per call.
    bool Post(const std::string& host, const TlsSettings& tls, std::string& header,
              std::string& body) {
        SocketRequestHttp client;
        client.SetTimeouts(ShortTimeouts());
        client.SetTlsSettings(tls);
        std::string request;
        return client.SendRequest(true,
                                  "https://" + host + ":" + std::to_string(s_sim->Port("https")) +
                                      "/api/mailbox/getAddresses",
                                  "&share=0", request, header, body);
    }

    static qntest::Mailsim* s_sim;
    qntest::TestFolder m_folder;
};

qntest::Mailsim* SocketHttpTls::s_sim = nullptr;

TEST_F(SocketHttpTls, TrustsTheServerOnlyWithItsAuthority) {
    ASSERT_TRUE(s_sim->Ok());
    std::u16string ca = plat::Utf8ToUtf16(s_sim->CaFile());
    struct Case {
        const char* name;
        std::string host;
        TlsSettings tls;
        bool ok;
    } cases[] = {
        {"authority given, name checked", "localhost", {true, ca}, true},
        {"authority given, address checked", "127.0.0.1", {true, ca}, true},
        {"authority unknown", "localhost", {true, u""}, false},
        {"checks off", "localhost", {false, u""}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string header, body;
        EXPECT_EQ(Post(c.host, c.tls, header, body), c.ok);
        if (c.ok) {
            EXPECT_NE(header.find(" 200 OK"), std::string::npos);
            EXPECT_EQ(body, "{\"tls\":1}");
        }
    }
    // Every refusal was our own: the server saw its handshake fail, never a request.
    auto requests = s_sim->WebRequests();
    // Three requests match the three passing cases: the refused one ended in its handshake and
    // sent no request.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r["listener"].text, "https");
        EXPECT_EQ(r["version"].text, "HTTP/1.0");
    }
    // The client logs its TLS connection with the upper-cased host.
    EXPECT_NE(m_folder.LogUtf8().find("SocketRequestHttp TLS LOCALHOST:"), std::string::npos);
}

TEST(SocketHttpTlsName, ACertificateForAnotherNameIsRefused) {
    qntest::TestFolder folder;
    std::u16string certs = folder.Join(u"certs");
    ASSERT_TRUE(qntest::MakeTestCertificates(certs, u"DNS:other.example"));
    qntest::Mailsim sim({"--cert-dir", plat::Utf16ToUtf8(certs), "--body", "{}"});
    ASSERT_TRUE(sim.Ok());
    std::u16string ca = plat::JoinPath(certs, u"ca.pem");
    std::string url =
        "https://127.0.0.1:" + std::to_string(sim.Port("https")) + "/api/mailbox/getAddresses";
    for (bool verify : {true, false}) {
        SCOPED_TRACE(verify);
        SocketRequestHttp client;
        client.SetTimeouts(ShortTimeouts());
        client.SetTlsSettings({verify, ca});
        std::string request, header, body;
        // The request must fail with verification on and pass with it off.
        EXPECT_EQ(client.SendRequest(true, url, "&share=0", request, header, body), !verify);
    }
    // The log names the reason for the refusal.
    EXPECT_NE(folder.LogUtf8().find("IP address mismatch"), std::string::npos);
}

}  // namespace
