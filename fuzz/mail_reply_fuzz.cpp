// libFuzzer target for the readers of the mail servers' replies: the POP3
// login's (greeting, USER, PASS, QUIT) and the SMTP greeting of the server
// check, over plain connections to a peer on the loopback interface that
// answers with the input's bytes. The first byte chooses the reader.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzPeer.h"
#include "monitor/Mail/MailboxMatch.h"
#include "monitor/Mail/POP3.h"

namespace {

using qnfuzz::Check;

// The complete lines of the reply, each with its line feed.
std::vector<std::string_view> Lines(std::string_view reply) {
    std::vector<std::string_view> lines;
    for (size_t at = 0, end; (end = reply.find('\n', at)) != std::string_view::npos; at = end + 1)
        lines.push_back(reply.substr(at, end - at + 1));
    return lines;
}

bool Positive(std::string_view line) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return line.size() >= 3 && line[0] == '+' && upper(line[1]) == 'O' && upper(line[2]) == 'K';
}

ServerLink PeerLink(uint16_t port) {
    ServerLink link;
    link.waits.readLimitMs = 5000;
    link.waits.connectLimitMs = 5000;
    link.waits.reconnectMs = 0;
    link.waits.connectRetries = 0;
    link.ports.pop = port;
    link.ports.smtp = port;
    link.ports.smtpTls = 1;  // never the peer's
    link.resolve = [](std::u16string_view, plat::Ipv4Address& address) {
        address = 0x7F000001;
        return true;
    };
    return link;
}

void Pop3(std::string_view reply, uint16_t port) {
    const std::vector<std::string_view> lines = Lines(reply);
    bool loggedIn;
    {
        CPOP3 pop(u"pop.example.test", port, u"wang@example.test", u"pw");
        pop.SetLink(PeerLink(port));
        loggedIn = pop.LoginPlain() == 1;
        Check(pop.IsLoggedIn() == loggedIn);
        if (!loggedIn) Check(!pop.ErrorText().empty());
    }
    // Logged in when the answers to USER and PASS (the lines after the
    // greeting) are positive; an overlong line is read to its end.
    Check(loggedIn == (lines.size() >= 3 && Positive(lines[1]) && Positive(lines[2])));
}

void SmtpGreeting(std::string_view reply, uint16_t port) {
    CMailboxMatch match(PeerLink(port));
    match.SetUp(u"smtp.example.test", u"wang@example.test", u"");
    const int result = match.Run();
    Check(result == kMatchService || result == kMatchOtherServer || result == kMatchNoGreeting);
    if (reply.empty()) Check(result == kMatchNoGreeting);
    // The service's names are ASCII: a greeting that names it holds them
    // among its bytes, whatever the code page makes of the rest.
    if (result == kMatchService) {
        std::string lower(reply);
        for (char& c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        Check(lower.find("quillnet") != std::string::npos ||
              lower.find("corvane-mail") != std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static qnfuzz::FuzzPeer peer;
    const std::string_view reply = qnfuzz::Bytes(data + 1, size - 1);
    peer.SetReply(reply);
    if (data[0] & 1)
        SmtpGreeting(reply, peer.Port());
    else
        Pop3(reply, peer.Port());
    return 0;
}
