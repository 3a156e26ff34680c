// TLS through Schannel (SSPI). The server's chain and name are checked by us
// after the handshake (CertTrust), so that an extra root from a file and the
// switch that turns the checks off work as with the other systems' library.
#include "platform/TlsStream.h"

#include <climits>
#include <cstring>
#include <vector>

#include "platform/Text.h"
#include "platform/win/CertTrust.h"
#include "platform/win/WinString.h"

#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

namespace plat {

namespace {

// ALLOCATE_MEMORY makes Schannel allocate the output tokens, which are then freed with
// FreeContextBuffer. EXTENDED_ERROR lets a failing step produce an alert token to send to the
// server.
constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY |
                                ISC_REQ_STREAM | ISC_REQ_EXTENDED_ERROR;

// Puts the status after the label as eight uppercase hex digits.
std::u16string StatusText(const char* what, SECURITY_STATUS status) {
    char buf[96];
    snprintf(buf, sizeof buf, "%s: 0x%08lX", what, static_cast<unsigned long>(status));
    return Utf8ToUtf16(buf);
}

}  // namespace

// Holds the connection's state. socket is borrowed, not owned. haveCredentials and haveContext
// record which handles Release must free. connected turns true only after the certificate check
// and the stream sizes succeed. ended marks the server's close.
struct TlsStream::Impl {
    Socket* socket = nullptr;
    CredHandle credentials = {};
    CtxtHandle context = {};
    bool haveCredentials = false;
    bool haveContext = false;
    bool connected = false;
    bool shutdown = false;
    bool ended = false;
    std::wstring target;
    SecPkgContext_StreamSizes sizes = {};
    std::vector<char> incoming;    // encrypted bytes not yet decrypted
    std::vector<char> plain;       // decrypted bytes not yet read
    size_t plainPos = 0;
    std::u16string errorText;

    // Frees the Schannel-allocated token whether or not the send worked, and clears it so it
    // cannot be freed twice.
    bool SendToken(SecBuffer& token) {
        bool ok = true;
        if (token.cbBuffer > 0 && token.pvBuffer)
            ok = socket->SendAll(token.pvBuffer, token.cbBuffer);
        if (token.pvBuffer) ::FreeContextBuffer(token.pvBuffer);
        token.pvBuffer = nullptr;
        token.cbBuffer = 0;
        return ok;
    }

    // Receives more encrypted bytes; false at the end or on an error.
    int ReceiveMore() {
        // The count from Recv is returned as is: 0 when the peer has closed, negative on an error
        // or a time-out. Callers treat anything not above zero as the end of the handshake.
        char buf[16384];
        int64_t n = socket->Recv(buf, sizeof buf);
        if (n > 0) incoming.insert(incoming.end(), buf, buf + n);
        return int(n);
    }

    // The handshake's loop, from the first token or from data the server sent
    // after it (a renegotiation).
    SECURITY_STATUS Handshake(bool initial) {
        // On the initial call, the first pass sends no input and produces the client's first
        // token, which is sent. Later passes feed in the server's bytes until Schannel returns
        // SEC_E_OK.
        SECURITY_STATUS status = SEC_I_CONTINUE_NEEDED;
        bool first = initial;
        for (;;) {
            // Stops with the last status once nothing is buffered and Schannel no longer asks to
            // continue. Because status starts as CONTINUE_NEEDED, the first pass never stops here.
            if (!first && incoming.empty() && status != SEC_I_CONTINUE_NEEDED) return status;
            // More bytes are needed when nothing is buffered or the last record was incomplete.
            // The incomplete bytes stay in incoming, and the new ones are appended.
            if (!first && (incoming.empty() || status == SEC_E_INCOMPLETE_MESSAGE)) {
                if (ReceiveMore() <= 0) return SEC_E_INTERNAL_ERROR;
            }
            SecBuffer in[2] = {{ULONG(incoming.size()), SECBUFFER_TOKEN, incoming.data()},
                               {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
            SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
            SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
            ULONG attributes = 0;
            // The first call has no context, so Schannel creates one in context. Later calls pass
            // the existing context and no output context.
            status = ::InitializeSecurityContextW(
                &credentials, haveContext ? &context : nullptr,
                const_cast<wchar_t*>(target.c_str()), kContextFlags, 0, 0,
                first ? nullptr : &inDesc, 0, haveContext ? nullptr : &context, &outDesc,
                &attributes, nullptr);
            first = false;
            // Marks the context as created, so Release deletes it.
            if (status != SEC_E_INVALID_HANDLE) haveContext = true;
            if (status == SEC_E_INCOMPLETE_MESSAGE) continue;
            // Output is sent on success, on continue, and on a failure that carries an alert for
            // the server. Any other token is freed unsent.
            if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED ||
                (FAILED(status) && (attributes & ISC_RET_EXTENDED_ERROR))) {
                if (!SendToken(out[0])) return SEC_E_INTERNAL_ERROR;
            } else if (out[0].pvBuffer) {
                ::FreeContextBuffer(out[0].pvBuffer);
            }
            // On success, only the SECBUFFER_EXTRA tail is kept. For example, with 500 bytes in
            // and 120 extra, the first 380 are erased.
            if (FAILED(status)) return status;
            // What the server sent beyond this step stays for the next one.
            if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
                incoming.erase(incoming.begin(), incoming.end() - in[1].cbBuffer);
            else if (status != SEC_I_INCOMPLETE_CREDENTIALS)
                incoming.clear();
            // Returning after the tail is kept lets a record that arrived together with the last
            // handshake message reach Read through incoming.
            if (status == SEC_E_OK) return SEC_E_OK;
        }
    }

    // Frees both handles and clears all flags and buffers. It leaves socket, target, sizes and
    // errorText as they are, and does not close the socket.
    void Release() {
        if (haveContext) ::DeleteSecurityContext(&context);
        if (haveCredentials) ::FreeCredentialsHandle(&credentials);
        haveContext = haveCredentials = connected = shutdown = ended = false;
        incoming.clear();
        plain.clear();
        plainPos = 0;
    }
};

TlsStream::TlsStream() : m_impl(std::make_unique<Impl>()) {}
// Closing frees the Schannel handles but leaves the borrowed Socket open.
TlsStream::~TlsStream() { Close(); }

bool TlsStream::IsConnected() const { return m_impl->connected; }
const std::u16string& TlsStream::ErrorText() const { return m_impl->errorText; }

// Runs in order: clear any earlier state, lower-case the host, get client credentials with manual
// validation, make the socket blocking, do the handshake, optionally check the server's chain and
// name, then read the stream sizes. Each failure sets errorText and returns kNoConnection,
// kNoContext or kHandshakeFailed; only a full run returns kOk.
TlsStream::Result TlsStream::Connect(Socket& socket, std::string_view hostName,
                                     const TlsOptions& options) {
    Close();
    Impl& d = *m_impl;
    d.errorText.clear();
    d.socket = &socket;
    std::string host(hostName);
    // Each byte is widened and lowered on its own, so the bytes of a multi-byte UTF-8 character
    // are handled one at a time.
    for (auto& c : host) c = char(ToLowerChar(char16_t(static_cast<unsigned char>(c))));
    if (options.verify && host.empty()) {
        d.errorText = u"host name not usable for the certificate check";
        return kNoConnection;
    }
    d.target = win::Wide(Utf8ToUtf16(host));

    SCHANNEL_CRED cred = {};
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    // The chain and the name are checked by us once the handshake is done.
    cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    SECURITY_STATUS status = ::AcquireCredentialsHandleW(
        nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &cred,
        nullptr, nullptr, &d.credentials, nullptr);
    if (status != SEC_E_OK) {
        d.errorText = StatusText("TLS credentials failed", status);
        return kNoContext;
    }
    d.haveCredentials = true;
    // The handshake's receive loop treats a zero or failed Recv as failure, so the socket must
    // block rather than return early.
    if (!socket.SetBlocking(true)) {
        d.errorText = u"socket mode";
        return kHandshakeFailed;
    }
    status = d.Handshake(true);
    if (status != SEC_E_OK) {
        d.errorText = StatusText("TLS handshake failed", status);
        return kHandshakeFailed;
    }
    if (options.verify) {
        PCCERT_CONTEXT certificate = nullptr;
        if (::QueryContextAttributesW(&d.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
                SEC_E_OK ||
            !certificate) {
            d.errorText = u"server not trusted: no certificate";
            return kHandshakeFailed;
        }
        std::u16string why;
        // A verdict of 0 means the chain and name were accepted; anything else puts
        // CheckServerChain's explanation into errorText. The certificate is freed before the
        // verdict is tested.
        DWORD verdict = win::CheckServerChain(certificate, Utf8ToUtf16(host), options.caFile, why);
        ::CertFreeCertificateContext(certificate);
        if (verdict != 0) {
            d.errorText = why;
            return kHandshakeFailed;
        }
    }
    // Write sizes its record buffer and splits its data using these sizes.
    if (::QueryContextAttributesW(&d.context, SECPKG_ATTR_STREAM_SIZES, &d.sizes) != SEC_E_OK) {
        d.errorText = u"TLS stream sizes";
        return kHandshakeFailed;
    }
    d.connected = true;
    return kOk;
}

// Returns buffered plaintext first. When none is left, it decrypts the next record from incoming,
// or receives more bytes when the record is incomplete. The result is the number of bytes copied,
// 0 at the end of the stream, -1 on error, or kWantRead after a receive time-out.
int TlsStream::Read(void* buffer, int length) {
    Impl& d = *m_impl;
    if (!d.connected || length <= 0) return -1;
    // Loops until at least one plaintext byte is available or an end or error ends the call.
    while (d.plainPos >= d.plain.size()) {
        if (d.ended) return 0;
        d.plain.clear();
        d.plainPos = 0;
        if (!d.incoming.empty()) {
            SecBuffer b[4] = {{ULONG(d.incoming.size()), SECBUFFER_DATA, d.incoming.data()},
                              {0, SECBUFFER_EMPTY, nullptr},
                              {0, SECBUFFER_EMPTY, nullptr},
                              {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, b};
            SECURITY_STATUS status = ::DecryptMessage(&d.context, &desc, 0, nullptr);
            // These three statuses can all carry decrypted data and trailing bytes.
            if (status == SEC_E_OK || status == SEC_I_RENEGOTIATE ||
                status == SEC_I_CONTEXT_EXPIRED) {
                std::vector<char> extra;
                for (auto& x : b) {
                    if (x.BufferType == SECBUFFER_DATA && x.cbBuffer > 0)
                        d.plain.assign(static_cast<char*>(x.pvBuffer),
                                       static_cast<char*>(x.pvBuffer) + x.cbBuffer);
                    if (x.BufferType == SECBUFFER_EXTRA && x.cbBuffer > 0)
                        extra.assign(static_cast<char*>(x.pvBuffer),
                                     static_cast<char*>(x.pvBuffer) + x.cbBuffer);
                }
                bool nothing = d.plain.empty() && extra.empty();
                // Bytes of the next record stay for the next pass; for example, two records
                // received together are decrypted one per pass.
                d.incoming = std::move(extra);
                if (status == SEC_I_CONTEXT_EXPIRED) {
                    d.ended = true;  // the server's goodbye
                } else if (status == SEC_I_RENEGOTIATE) {
                    // TLS 1.3 sends tickets and key updates this way.
                    if (d.Handshake(false) != SEC_E_OK) return -1;
                } else if (nothing) {
                    // Wine reports the goodbye as an empty record, not as expired.
                    d.ended = true;
                }
                // Goes round again, so new plaintext is returned or the end is reported.
                continue;
            }
            // Any status other than an incomplete record is an error.
            if (status != SEC_E_INCOMPLETE_MESSAGE) return -1;
        }
        char buf[16384];
        int64_t n = d.socket->Recv(buf, sizeof buf);
        // A receive time-out (kErrorWouldBlock from Socket::Recv) becomes kWantRead. A partial
        // record stays in incoming, so calling again resumes.
        if (n < 0) return GetLastError() == kErrorWouldBlock ? kWantRead : -1;
        // A server that closes without the goodbye ends its reply all the same.
        if (n == 0) return d.incoming.empty() ? 0 : -1;
        d.incoming.insert(d.incoming.end(), buf, buf + n);
    }
    // Copies at most length bytes; the rest stays for the next call.
    size_t n = std::min(size_t(length), d.plain.size() - d.plainPos);
    std::memcpy(buffer, d.plain.data() + d.plainPos, n);
    d.plainPos += n;
    return int(n);
}

// Splits the data into pieces of cbMaximumMessage bytes and encrypts each in place as header, data
// and trailer in one reused buffer. For example, with a maximum of 16384, 40000 bytes go out as
// 16384, 16384 and 7232. On failure, earlier records may already have been sent.
bool TlsStream::Write(const void* data, size_t length) {
    Impl& d = *m_impl;
    if (!d.connected) return false;
    const char* p = static_cast<const char*>(data);
    std::vector<char> record(d.sizes.cbHeader + d.sizes.cbMaximumMessage + d.sizes.cbTrailer);
    while (length > 0) {
        size_t chunk = std::min(length, size_t(d.sizes.cbMaximumMessage));
        std::memcpy(record.data() + d.sizes.cbHeader, p, chunk);
        SecBuffer b[4] = {{d.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                          {ULONG(chunk), SECBUFFER_DATA, record.data() + d.sizes.cbHeader},
                          {d.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER,
                           record.data() + d.sizes.cbHeader + chunk},
                          {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, b};
        if (::EncryptMessage(&d.context, 0, &desc, 0) != SEC_E_OK) return false;
        // The buffer sizes are read back after encryption, so only the bytes EncryptMessage
        // reported are sent.
        if (!d.socket->SendAll(record.data(), b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer))
            return false;
        p += chunk;
        length -= chunk;
    }
    return true;
}

// Runs at most once per connection. ApplyControlToken marks the context for shutdown, and the next
// InitializeSecurityContextW call produces the closing token, which is sent. It does not wait for
// the server's reply, ignores errors, and leaves connected true.
void TlsStream::Shutdown() {
    Impl& d = *m_impl;
    if (!d.connected || d.shutdown) return;
    d.shutdown = true;
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer in[1] = {{sizeof type, SECBUFFER_TOKEN, &type}};
    SecBufferDesc inDesc = {SECBUFFER_VERSION, 1, in};
    if (::ApplyControlToken(&d.context, &inDesc) != SEC_E_OK) return;
    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
    ULONG attributes = 0;
    SECURITY_STATUS status = ::InitializeSecurityContextW(
        &d.credentials, &d.context, const_cast<wchar_t*>(d.target.c_str()), kContextFlags, 0, 0,
        nullptr, 0, nullptr, &outDesc, &attributes, nullptr);
    if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED) d.SendToken(out[0]);
    else if (out[0].pvBuffer) ::FreeContextBuffer(out[0].pvBuffer);
}

// Frees the TLS state only; the Socket stays open for its owner.
void TlsStream::Close() { m_impl->Release(); }

}  // namespace plat
