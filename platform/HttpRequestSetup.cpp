// The calls of HttpRequest that only take the caller's word (the options, the
// target, the header lines): the same on every backend, which then sends what
// they left in its HttpRequestSetup.
#include "platform/HttpRequestSetup.h"

#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/HttpInput.h"
#include "platform/Text.h"

namespace plat {

namespace {

#ifdef _WIN32
// The code Open and AddHeader set for input they refuse, in each system's own numbering.
constexpr uint32_t kErrorInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
#else
constexpr uint32_t kErrorInvalidParameter = 22;  // EINVAL
#endif

// Sets the last error and returns false, so a failing path is one return statement.
bool FailWith(uint32_t code) {
    SetLastError(code);
    return false;
}

}  // namespace

// Only the host ignores case; http and https on one host and port are different servers.
bool HttpTarget::SameServer(const HttpTarget& other) const {
    return port == other.port && secure == other.secure && EqualsNoCase(host, other.host);
}

std::u16string HttpTarget::Url() const {
    return Format(u"%s://%s:%u%s", secure ? u"https" : u"http", host, port, path);
}

void HttpRequest::SetTimeouts(const HttpTimeouts& timeouts) { Setup().timeouts = timeouts; }

void HttpRequest::SetTlsOptions(const HttpTlsOptions& tls) { Setup().tls = tls; }

void HttpRequest::SetAbortCheck(std::function<bool()> check) {
    Setup().abortCheck = std::move(check);
}

bool HttpRequest::Open(std::string_view verb, std::u16string_view host, uint16_t port, bool secure,
                       std::u16string_view path) {
    // The old target and headers are cleared before the input is checked, so a refused Open leaves
    // nothing of the previous request.
    Close();
    HttpRequestSetup& s = Setup();
    s.headers.clear();
    s.target = {};
    if (!IsHostName(host) || verb.empty()) return FailWith(kErrorInvalidParameter);
    s.verb = verb;
    s.target.host = host;
    s.target.port = port;
    s.target.secure = secure;
    s.target.path = path;
    // An empty path becomes "/" and "x?y" becomes "/x?y".
    if (s.target.path.empty() || s.target.path.front() != u'/') s.target.path.insert(0, u"/");
    return true;
}

bool HttpRequest::AddHeader(std::u16string_view line) {
    switch (AddHeaderLine(Setup().headers, line)) {
        case HeaderVerdict::kAccepted:
            return true;
        case HeaderVerdict::kDuplicate:
            // A repeated name and a malformed line fail with different codes, so callers can tell
            // them apart.
            return FailWith(kErrorAlreadyExists);
        case HeaderVerdict::kMalformed:
            break;
    }
    return FailWith(kErrorInvalidParameter);
}

}  // namespace plat
