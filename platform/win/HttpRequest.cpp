// The HTTP client through WinINet, the system's own. Its calls block; the abort
// check is asked between the steps and the session's time-outs bound each wait.
#include "platform/HttpRequest.h"

#include <vector>

#include "platform/Text.h"
#include "platform/win/CertTrust.h"
#include "platform/win/WinString.h"
#include <wininet.h>

namespace plat {

namespace {

std::u16string_view TrimBlank(std::u16string_view s) {
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    return s;
}

// Closes an internet handle when the holder goes.
struct InternetHandle {
    HINTERNET h = nullptr;
    ~InternetHandle() { Reset(); }
    void Reset() {
        if (h) ::InternetCloseHandle(h);
        h = nullptr;
    }
};

}  // namespace

struct HttpRequest::Impl {
    HttpTimeouts timeouts;
    HttpTlsOptions tls;
    std::function<bool()> abortCheck;
    std::string verb;
    std::u16string host;
    uint16_t port = 0;
    bool secure = false;
    std::u16string path;
    std::vector<std::u16string> headers;
    InternetHandle session, connection, request;
    bool sent = false, headerDone = false;
    uint64_t contentLength = 0, written = 0, received = 0;

    bool Aborted() {
        if (abortCheck && abortCheck()) {
            SetLastError(kErrorHttpAborted);
            return true;
        }
        return false;
    }

    void Reset() {
        request.Reset();
        connection.Reset();
        session.Reset();
        sent = headerDone = false;
        contentLength = written = received = 0;
    }

    // With a CA of our own the system's client would refuse the server before
    // we see its certificate; it is told to let the chain through, and the
    // chain is checked here, before any byte of the body goes out.
    bool CheckServer() {
        if (!secure || !tls.verify || tls.caFile.empty()) return true;
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        DWORD size = sizeof chain;
        if (!::InternetQueryOptionW(request.h, INTERNET_OPTION_SERVER_CERT_CHAIN_CONTEXT, &chain,
                                    &size) ||
            !chain || chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) {
            if (chain) ::CertFreeCertificateChain(chain);
            return win::FailWith(ERROR_INTERNET_SEC_CERT_ERRORS);
        }
        std::u16string why;
        DWORD verdict = win::CheckServerChain(chain->rgpChain[0]->rgpElement[0]->pCertContext,
                                              host, tls.caFile, why);
        ::CertFreeCertificateChain(chain);
        return verdict == 0 || win::FailWith(ERROR_INTERNET_SEC_CERT_ERRORS);
    }
};

HttpRequest::HttpRequest() : m_impl(std::make_unique<Impl>()) {}
HttpRequest::~HttpRequest() = default;

void HttpRequest::SetTimeouts(const HttpTimeouts& timeouts) { m_impl->timeouts = timeouts; }
void HttpRequest::SetTlsOptions(const HttpTlsOptions& tls) { m_impl->tls = tls; }
void HttpRequest::SetAbortCheck(std::function<bool()> check) {
    m_impl->abortCheck = std::move(check);
}

bool HttpRequest::Open(std::string_view verb, std::u16string_view host, uint16_t port, bool secure,
                       std::u16string_view path) {
    Impl& d = *m_impl;
    d.Reset();
    d.headers.clear();
    if (host.empty() || host.find_first_of(std::u16string_view(u"/?#@ \r\n\0", 8)) !=
                            std::u16string_view::npos ||
        verb.empty())
        return win::FailWith(ERROR_INVALID_PARAMETER);
    d.verb = verb;
    d.host = host;
    d.port = port;
    d.secure = secure;
    d.path = path;
    if (d.path.empty() || d.path.front() != u'/') d.path.insert(0, u"/");
    return true;
}

bool HttpRequest::AddHeader(std::u16string_view line) {
    std::u16string l(TrimBlank(line));
    while (!l.empty() && (l.back() == u'\r' || l.back() == u'\n')) l.pop_back();
    size_t colon = l.find(u':');
    if (colon == std::u16string::npos || colon == 0 || l.find_first_of(u"\r\n") != std::u16string::npos)
        return win::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string_view name = TrimBlank(std::u16string_view(l).substr(0, colon));
    for (const auto& h : m_impl->headers)
        if (EqualsNoCase(TrimBlank(std::u16string_view(h).substr(0, h.find(u':'))), name))
            return win::FailWith(ERROR_ALREADY_EXISTS);
    m_impl->headers.push_back(l);
    return true;
}

bool HttpRequest::Send(uint64_t contentLength) {
    Impl& d = *m_impl;
    if (d.host.empty() || d.sent) return win::FailWith(ERROR_INVALID_PARAMETER);
    if (d.Aborted()) return false;
    d.session.h = ::InternetOpenW(L"Quillnet", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!d.session.h) return win::FailWithSystemError();
    DWORD connectMs = d.timeouts.connectMs, sendMs = d.timeouts.sendMs,
          receiveMs = d.timeouts.receiveMs;
    ::InternetSetOptionW(d.session.h, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    ::InternetSetOptionW(d.session.h, INTERNET_OPTION_SEND_TIMEOUT, &sendMs, sizeof sendMs);
    ::InternetSetOptionW(d.session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs,
                         sizeof receiveMs);
    ::InternetSetOptionW(d.session.h, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receiveMs,
                         sizeof receiveMs);
    d.connection.h = ::InternetConnectW(d.session.h, win::Wide(d.host).c_str(), d.port, nullptr,
                                        nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!d.connection.h) return win::FailWithSystemError();
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                  INTERNET_FLAG_NO_UI;
    if (d.secure) flags |= INTERNET_FLAG_SECURE;
    std::wstring verb = win::Wide(Utf8ToUtf16(d.verb));
    d.request.h = ::HttpOpenRequestW(d.connection.h, verb.c_str(), win::Wide(d.path).c_str(),
                                     nullptr, nullptr, nullptr, flags, 0);
    if (!d.request.h) return win::FailWithSystemError();
    if (d.secure) {
        DWORD security = 0, size = sizeof security;
        ::InternetQueryOptionW(d.request.h, INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
        if (!d.tls.verify)
            security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                        SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_REVOCATION;
        else if (!d.tls.caFile.empty())
            security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION;
        ::InternetSetOptionW(d.request.h, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);
    }
    for (const auto& h : d.headers) {
        std::wstring line = win::Wide(h) + L"\r\n";
        if (!::HttpAddRequestHeadersW(d.request.h, line.c_str(), DWORD(line.size()),
                                      HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
            return win::FailWithSystemError();
    }
    d.contentLength = d.verb == "POST" ? contentLength : 0;
    INTERNET_BUFFERSW buffers = {};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = DWORD(d.contentLength);
    if (!::HttpSendRequestExW(d.request.h, &buffers, nullptr, 0, 0)) return win::FailWithSystemError();
    d.sent = true;
    return d.CheckServer() && !d.Aborted();
}

bool HttpRequest::Write(const void* data, size_t length) {
    Impl& d = *m_impl;
    if (!d.sent || d.written + length > d.contentLength)
        return win::FailWith(ERROR_INVALID_PARAMETER);
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        if (d.Aborted()) return false;
        DWORD n = 0;
        DWORD chunk = length > 65536 ? 65536 : DWORD(length);
        if (!::InternetWriteFile(d.request.h, p, chunk, &n)) return win::FailWithSystemError();
        p += n;
        length -= n;
        d.written += n;
    }
    return true;
}

bool HttpRequest::End() {
    Impl& d = *m_impl;
    if (!d.sent || d.written < d.contentLength) return win::FailWith(ERROR_INVALID_PARAMETER);
    if (d.Aborted()) return false;
    if (!::HttpEndRequestW(d.request.h, nullptr, 0, 0)) return win::FailWithSystemError();
    d.headerDone = true;
    return !d.Aborted();
}

bool HttpRequest::QueryStatusCode(int& code) const {
    if (!m_impl->headerDone) return false;
    DWORD value = 0, size = sizeof value;
    if (!::HttpQueryInfoW(m_impl->request.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                          &value, &size, nullptr))
        return false;
    code = int(value);
    return true;
}

bool HttpRequest::QueryContentLength(uint64_t& length) const {
    if (!m_impl->headerDone) return false;
    wchar_t text[32];
    DWORD size = sizeof text;
    if (!::HttpQueryInfoW(m_impl->request.h, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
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
    DWORD n = 0;
    DWORD chunk = length > 0x100000 ? 0x100000 : DWORD(length);
    if (!::InternetReadFile(d.request.h, buffer, chunk, &n)) {
        win::FailWithSystemError();
        return -1;
    }
    d.received += n;
    // A connection that ends before the announced length is a failed transfer,
    // not the end of the reply.
    uint64_t announced = 0;
    if (n == 0 && QueryContentLength(announced) && d.received < announced) {
        plat::SetLastError(ERROR_INTERNET_CONNECTION_RESET);
        return -1;
    }
    return n;
}

void HttpRequest::Close() { m_impl->Reset(); }

}  // namespace plat
