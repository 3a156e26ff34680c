#include "platform/HttpRequest.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/LoopbackServer.h"
#include "platform/Error.h"
#include "platform/Socket.h"
#include "platform/Text.h"

namespace {

using qntest::LoopbackServer;

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // (i*7)%26 alone would repeat every 26 bytes; adding i/251 shifts the cycle every 251 bytes,
    // so a chunk written in the wrong place changes the text.
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 251) % 26);
    return s;
}

TEST(HttpRequest, StreamsLargeBodiesBothWays) {
    const std::string upload = Pattern(200000);
    const std::string reply = Pattern(700001);
    std::string seen;
    LoopbackServer server([&](plat::Socket& peer) {
        seen = LoopbackServer::ReadRequest(peer);
        peer.SendAll("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) +
                     "\r\nConnection: close\r\n\r\n" + reply);
    });
    plat::HttpRequest r;
    ASSERT_TRUE(r.Open("POST", u"127.0.0.1", server.Port(), false, u"up/load"));
    ASSERT_TRUE(r.AddHeader(u"X-Test: 1"));
    EXPECT_FALSE(r.AddHeader(u"x-test: 2"));  // a name is added once
    ASSERT_TRUE(r.Send(upload.size()));
    // 200000 bytes go out as 136 full 1460-byte chunks and a last chunk of 1440.
    for (size_t at = 0; at < upload.size(); at += 1460)
        ASSERT_TRUE(r.Write(upload.data() + at, std::min<size_t>(1460, upload.size() - at)));
    // A write past the length announced to Send is refused.
    EXPECT_FALSE(r.Write("x", 1));  // more than announced
    ASSERT_TRUE(r.End());
    int status = 0;
    uint64_t length = 0;
    ASSERT_TRUE(r.QueryStatusCode(status));
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(r.QueryContentLength(length));
    EXPECT_EQ(length, reply.size());
    std::string got;
    char buf[2048];
    // Read returns a positive byte count, 0 at the end of the body and a negative value on error.
    for (int64_t n; (n = r.Read(buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    EXPECT_EQ(got.size(), reply.size());
    EXPECT_TRUE(got == reply);

    size_t head = seen.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(seen.rfind("POST /up/load HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(seen.find("\r\nX-Test: 1\r\n"), std::string::npos);
    // The client must send no Expect header, so the body follows the head without waiting for a
    // 100 response.
    EXPECT_EQ(seen.find("Expect:"), std::string::npos);
    EXPECT_TRUE(seen.substr(head + 4) == upload);
}

TEST(HttpRequest, GivesUpOnASilentServer) {
    struct Case {
        const char* name;
        bool abort;
        uint32_t error;
    } cases[] = {{"receive time-out", false, plat::kErrorHttpTimedOut},
                 {"aborted", true, plat::kErrorHttpAborted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cancel{false}, waiting{false}, over{false};
        LoopbackServer server([&](plat::Socket& peer) {
            LoopbackServer::ReadRequest(peer);
            // The cancel comes once the server has the request, and counts
            // while the client waits for the reply, its own time-out far away.
            cancel = c.abort;
            // Silent until the client closes the connection or the case is over.
            while (!over && peer.WaitReadable(50) == 0) {
            }
        });
        struct Over {
            std::atomic<bool>& flag;
            ~Over() { flag = true; }
        } caseOver{over};
        plat::HttpRequest r;
        // The third figure is the receive time-out: 200 ms in the time-out case, and ten minutes
        // in the abort case so that only the abort check can end the wait.
        r.SetTimeouts({5000, 5000, c.abort ? 600000u : 200u});
        // The check turns true only when both flags are set: the client has reached End, and the
        // server has the request.
        r.SetAbortCheck([&] { return waiting && cancel; });
        ASSERT_TRUE(r.Open("GET", u"127.0.0.1", server.Port(), false, u"/"));
        ASSERT_TRUE(r.Send(0));
        // Set after Send, so the abort can only hit while End waits for the reply.
        waiting = true;
        EXPECT_FALSE(r.End());
        EXPECT_EQ(plat::GetLastError(), c.error);
        int status;
        // After a failed End there is no status to read.
        EXPECT_FALSE(r.QueryStatusCode(status));
    }
}

TEST(HttpRequest, ABodyCutShortIsAnError) {
    LoopbackServer server([](plat::Socket& peer) {
        LoopbackServer::ReadRequest(peer);
        peer.SendAll(std::string_view("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"));
    });
    plat::HttpRequest r;
    ASSERT_TRUE(r.Open("GET", u"127.0.0.1", server.Port(), false, u"/"));
    ASSERT_TRUE(r.Send(0));
    ASSERT_TRUE(r.End());
    std::string got;
    char buf[64];
    int64_t n;
    while ((n = r.Read(buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    // The 9 bytes that came are handed over first; once the connection closes short of the 100
    // announced bytes, Read gives -1, not 0.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(got, "only this");
}

TEST(HttpRequest, RefusesNamesThatAreNoHost) {
    // A refused Open leaves nothing to send: not the request opened before it.
    LoopbackServer server([](plat::Socket& peer) { LoopbackServer::WaitForClose(peer); });
    plat::HttpRequest r;
    for (const char16_t* host : {u"", u"a/b", u"a b", u"user@host", u"h?x"}) {
        SCOPED_TRACE(plat::Utf16ToUtf8(host));
        // Each round opens a valid request first, so a failed Send shows that the refused Open
        // dropped it.
        ASSERT_TRUE(r.Open("GET", u"127.0.0.1", server.Port(), false, u"/"));
        EXPECT_FALSE(r.Open("GET", host, 80, false, u"/"));
        EXPECT_FALSE(r.Send(0));
    }
    // No connection was ever made, so neither a refused Open nor its failed Send reached the
    // network.
    EXPECT_EQ(server.Accepted(), 0);
}

}  // namespace
