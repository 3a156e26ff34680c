// The HTTP client through WinINet, the system's own, in its asynchronous mode
// (AsyncInternet.h), so that the abort check and the session's time-outs hold
// while the server is silent. Redirects are followed here, not by WinINet: it
// would turn a redirected POST into a GET without its body. The request goes
// again, body and all, at most ten times, and never from https to http.
#include "platform/HttpRequest.h"

#include <algorithm>
#include <memory>

#include "platform/HttpRequestSetup.h"
#include "platform/Text.h"
#include "platform/win/AsyncInternet.h"
#include "platform/win/CertTrust.h"
#include "platform/win/WinString.h"

namespace plat {

namespace {

constexpr int kMaxRedirects = 10;
constexpr char16_t kAgent[] = u"Quillnet";

std::u16string_view TrimBlank(std::u16string_view s) {
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    return s;
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The target a Location names, taken relative to the request that got it;
// false for a place that is no HTTP address.
bool RedirectTarget(const HttpTarget& from, std::u16string_view location, HttpTarget& to) {
    std::wstring base = win::Wide(from.Url()), relative = win::Wide(location);
    std::wstring url(base.size() + relative.size() + 64, L'\0');
    DWORD size = DWORD(url.size());
    if (!::InternetCombineUrlW(base.c_str(), relative.c_str(), url.data(), &size, 0)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        url.resize(size + 1);
        size = DWORD(url.size());
        if (!::InternetCombineUrlW(base.c_str(), relative.c_str(), url.data(), &size, 0))
            return false;
    }
    url.resize(size);
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(url.c_str(), DWORD(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        !parts.lpszHostName || parts.dwHostNameLength == 0)
        return false;
    to.host = win::Narrow16(std::wstring_view(parts.lpszHostName, parts.dwHostNameLength));
    to.port = parts.nPort;
    to.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    to.path.clear();
    if (parts.lpszUrlPath)
        to.path = win::Narrow16(std::wstring_view(parts.lpszUrlPath, parts.dwUrlPathLength));
    if (parts.lpszExtraInfo)
        to.path += win::Narrow16(std::wstring_view(parts.lpszExtraInfo, parts.dwExtraInfoLength));
    if (to.path.empty() || to.path.front() != u'/') to.path.insert(0, u"/");
    return true;
}

}  // namespace

struct HttpRequest::Impl : HttpRequestSetup {
    std::unique_ptr<win::AsyncInternet> net;
    HttpTarget connectedTo;
    bool connected = false;
    std::string body;  // all of it: a redirect sends it again
    uint64_t contentLength = 0;
    bool sent = false, headerDone = false;
    uint64_t received = 0;

    bool Aborted() {
        if (AbortAsked()) {
            SetLastError(kErrorHttpAborted);
            return true;
        }
        return false;
    }

    void Reset() {
        net.reset();
        connected = false;
        body.clear();
        contentLength = received = 0;
        sent = headerDone = false;
    }

    bool Status(int& code) const {
        DWORD value = 0, size = sizeof value;
        if (!::HttpQueryInfoW(net->Request(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                              &value, &size, nullptr))
            return false;
        code = int(value);
        return true;
    }

    bool Location(std::u16string& location) const {
        std::wstring text(1024, L'\0');
        DWORD size = DWORD(text.size() * sizeof(wchar_t));
        if (!::HttpQueryInfoW(net->Request(), HTTP_QUERY_LOCATION, text.data(), &size, nullptr)) {
            if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
            text.assign(size / sizeof(wchar_t) + 1, L'\0');
            if (!::HttpQueryInfoW(net->Request(), HTTP_QUERY_LOCATION, text.data(), &size, nullptr))
                return false;
        }
        text.resize(size / sizeof(wchar_t));
        location = TrimBlank(win::Narrow16(text));
        return !location.empty();
    }

    // Opens the request to the target and sends its header, announcing `total`
    // body bytes; a secure server is checked before any of them goes out.
    bool Start(uint64_t total) {
        if (total > MAXDWORD) return win::FailWith(ERROR_INVALID_PARAMETER);
        if (!net) {
            net = std::make_unique<win::AsyncInternet>();
            net->SetTimeouts(timeouts.connectMs, timeouts.sendMs, timeouts.receiveMs);
            net->SetAbortCheck([this] { return AbortAsked(); });
            if (!net->Open(kAgent)) return false;
        }
        if (!connected || !target.SameServer(connectedTo)) {
            connected = false;
            if (!net->Connect(target.host, target.port)) return false;
            connected = true;
            connectedTo = target;
        }
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                      INTERNET_FLAG_NO_AUTO_REDIRECT;
        if (target.secure) flags |= INTERNET_FLAG_SECURE;
        if (!net->OpenRequest(Utf8ToUtf16(verb), target.path, flags)) return false;
        if (target.secure) {
            DWORD security = 0, size = sizeof security;
            ::InternetQueryOptionW(net->Request(), INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
            if (!tls.verify)
                security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                            SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                            SECURITY_FLAG_IGNORE_REVOCATION;
            else if (!tls.caFile.empty())
                security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION;
            ::InternetSetOptionW(net->Request(), INTERNET_OPTION_SECURITY_FLAGS, &security,
                                 sizeof security);
        }
        for (const auto& h : headers) {
            std::wstring line = win::Wide(h) + L"\r\n";
            if (!::HttpAddRequestHeadersW(net->Request(), line.c_str(), DWORD(line.size()),
                                          HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
                return win::FailWithSystemError();
        }
        const uint64_t limit = uint64_t(timeouts.connectMs) + timeouts.sendMs;
        return net->SendRequest(DWORD(total), uint32_t(std::min<uint64_t>(limit, UINT32_MAX))) &&
               CheckServer();
    }

    // After a redirect: the same request to the new place, body and all; a 303
    // asks for the new place's page without one.
    bool Follow(int status, const HttpTarget& to) {
        target = to;
        if (status == 303 && verb != "GET" && verb != "HEAD") {
            verb = "GET";
            body.clear();
        }
        return Start(body.size()) && net->Write(body.data(), body.size(), timeouts.sendMs);
    }

    // With a CA of our own the system's client would refuse the server before
    // we see its certificate; it is told to let the chain through, and the
    // chain is checked here, before any byte of the body goes out.
    bool CheckServer() {
        if (!target.secure || !tls.verify || tls.caFile.empty()) return true;
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        DWORD size = sizeof chain;
        if (!::InternetQueryOptionW(net->Request(), INTERNET_OPTION_SERVER_CERT_CHAIN_CONTEXT,
                                    &chain, &size) ||
            !chain || chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) {
            if (chain) ::CertFreeCertificateChain(chain);
            return win::FailWith(ERROR_INTERNET_SEC_CERT_ERRORS);
        }
        std::u16string why;
        DWORD verdict = win::CheckServerChain(chain->rgpChain[0]->rgpElement[0]->pCertContext,
                                              target.host, tls.caFile, why);
        ::CertFreeCertificateChain(chain);
        return verdict == 0 || win::FailWith(ERROR_INTERNET_SEC_CERT_ERRORS);
    }
};

HttpRequest::HttpRequest() : m_impl(std::make_unique<Impl>()) {}
HttpRequest::~HttpRequest() = default;

HttpRequestSetup& HttpRequest::Setup() { return *m_impl; }

bool HttpRequest::Send(uint64_t contentLength) {
    Impl& d = *m_impl;
    if (d.target.host.empty() || d.sent) return win::FailWith(ERROR_INVALID_PARAMETER);
    if (d.Aborted()) return false;
    d.contentLength = d.verb == "POST" ? contentLength : 0;
    if (!d.Start(d.contentLength)) return false;
    d.sent = true;
    return !d.Aborted();
}

bool HttpRequest::Write(const void* data, size_t length) {
    Impl& d = *m_impl;
    if (!d.sent || d.body.size() + length > d.contentLength)
        return win::FailWith(ERROR_INVALID_PARAMETER);
    if (d.Aborted()) return false;
    d.body.append(static_cast<const char*>(data), length);
    return d.net->Write(data, length, d.timeouts.sendMs);
}

bool HttpRequest::End() {
    Impl& d = *m_impl;
    if (!d.sent || d.body.size() < d.contentLength) return win::FailWith(ERROR_INVALID_PARAMETER);
    if (d.Aborted()) return false;
    for (int hops = 0;; ++hops) {
        if (!d.net->EndRequest(d.timeouts.receiveMs)) return false;
        int status = 0;
        std::u16string location;
        if (!d.Status(status) || !IsRedirect(status) || !d.Location(location)) break;
        HttpTarget next;
        if (hops == kMaxRedirects || !RedirectTarget(d.target, location, next))
            return win::FailWith(ERROR_HTTP_REDIRECT_FAILED);
        // A secure request is never followed to a plain address: its body
        // would go out in the clear.
        if (d.target.secure && !next.secure) return win::FailWith(kErrorHttpInsecureRedirect);
        if (d.Aborted() || !d.Follow(status, next)) return false;
    }
    d.headerDone = true;
    return !d.Aborted();
}

bool HttpRequest::QueryStatusCode(int& code) const {
    return m_impl->headerDone && m_impl->Status(code);
}

bool HttpRequest::QueryContentLength(uint64_t& length) const {
    if (!m_impl->headerDone) return false;
    wchar_t text[32];
    DWORD size = sizeof text;
    if (!::HttpQueryInfoW(m_impl->net->Request(), HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return false;
    std::wstring_view digits(text, size / sizeof(wchar_t));
    if (digits.empty()) return false;
    uint64_t v = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9' || v > (UINT64_MAX - 9) / 10) return false;
        v = v * 10 + uint64_t(c - L'0');
    }
    length = v;
    return true;
}

int64_t HttpRequest::Read(void* buffer, size_t length) {
    Impl& d = *m_impl;
    if (!d.headerDone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (length == 0) return 0;
    if (d.Aborted()) return -1;
    int64_t n = d.net->Read(buffer, length, d.timeouts.receiveMs);
    if (n < 0) return -1;
    d.received += uint64_t(n);
    // A connection that ends before the announced length is a failed transfer,
    // not the end of the reply.
    uint64_t announced = 0;
    if (n == 0 && QueryContentLength(announced) && d.received < announced) {
        SetLastError(ERROR_INTERNET_CONNECTION_RESET);
        return -1;
    }
    return n;
}

void HttpRequest::Close() { m_impl->Reset(); }

}  // namespace plat
