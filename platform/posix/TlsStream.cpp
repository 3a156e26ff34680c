/*
 * Runs a TLS client connection with OpenSSL over an existing Socket. A custom BIO hands the
 * library's reads and writes to that socket. Connect builds a context and a connection, sets the
 * host checks and does the handshake in blocking mode. Read, Write and Shutdown then work on that
 * connection until Close frees both objects. Failures are kept as text in Impl for ErrorText.
 */
#include "platform/TlsStream.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace plat {

namespace {

// The library talks to the network through our socket layer, not through the
// descriptor: a write to a connection the server dropped is then an error, not
// a signal that ends the program.
int BioWrite(BIO* bio, const char* data, size_t length, size_t* written) {
    // The socket comes from BIO_set_data in Connect. Clearing the retry flags first means no "try
    // again" left over from an earlier call can be seen.
    auto* socket = static_cast<Socket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    int64_t n = socket->Send(data, length);
    if (n < 0) {
        // Only would-block asks the library to retry. Any other failure returns 0 with no retry
        // flag, which the library takes as a hard error.
        if (GetLastError() == kErrorWouldBlock) BIO_set_retry_write(bio);
        return 0;
    }
    *written = size_t(n);
    return 1;
}

int BioRead(BIO* bio, char* data, size_t length, size_t* readBytes) {
    auto* socket = static_cast<Socket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    int64_t n = socket->Recv(data, length);
    if (n < 0) {
        if (GetLastError() == kErrorWouldBlock) BIO_set_retry_read(bio);
        return 0;
    }
    *readBytes = size_t(n);
    // A read of zero bytes means the peer closed. It returns failure with no retry flag, so the
    // library sees the end of the stream.
    return n > 0 ? 1 : 0;
}

// Flush reports success because Send writes straight to the socket. Every other control request is
// reported as unsupported.
long BioCtrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

// Built once on first use and shared by all streams. A null result, from a failed BIO_meth_new,
// makes Connect fail with kNoContext.
const BIO_METHOD* SocketBioMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "plat socket");
        if (m) {
            BIO_meth_set_write_ex(m, BioWrite);
            BIO_meth_set_read_ex(m, BioRead);
            BIO_meth_set_ctrl(m, BioCtrl);
            BIO_meth_set_create(m, BioCreate);
        }
        return m;
    }();
    return method;
}

// Tells an IPv4 literal from a host name: a literal gets no SNI and is checked against the
// certificate's IP entries instead of its names.
bool IsDottedAddress(std::string_view host) {
    Ipv4Address a;
    return ParseIpv4(Utf8ToUtf16(host), a);
}

}  // namespace

struct TlsStream::Impl {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    bool connected = false;
    bool shutdown = false;
    std::u16string errorText;

    // Keeps `what` plus the text of the earliest queued library error, if there is one. It then
    // empties the queue so that a later failure does not report an old cause.
    void SetLibraryError(std::u16string_view what) {
        errorText = what;
        unsigned long code = ERR_get_error();
        if (code != 0) {
            char buf[256];
            ERR_error_string_n(code, buf, sizeof buf);
            errorText += u": ";
            errorText += Utf8ToUtf16(buf);
        }
        ERR_clear_error();
    }
};

TlsStream::TlsStream() : m_impl(std::make_unique<Impl>()) {}
TlsStream::~TlsStream() { Close(); }

bool TlsStream::IsConnected() const { return m_impl->ssl != nullptr && m_impl->connected; }
const std::u16string& TlsStream::ErrorText() const { return m_impl->errorText; }

TlsStream::Result TlsStream::Connect(Socket& socket, std::string_view hostName,
                                     const TlsOptions& options) {
    // Any earlier connection is freed first, so one stream can connect again.
    Close();
    Impl& d = *m_impl;
    d.errorText.clear();
    ERR_clear_error();
    if (!OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                          nullptr) ||
        !SocketBioMethod()) {
        d.SetLibraryError(u"TLS library initialisation failed");
        return kNoContext;
    }
    d.ctx = SSL_CTX_new(TLS_client_method());
    if (!d.ctx) {
        d.SetLibraryError(u"TLS context failed");
        return kNoContext;
    }
    // Servers of HTTP/1.0 replies end them by closing the connection, often
    // without the TLS goodbye: that is the end of the reply, not an error.
    SSL_CTX_set_options(d.ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    if (options.verify) {
        SSL_CTX_set_verify(d.ctx, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_set_default_verify_paths(d.ctx) != 1) {
            d.SetLibraryError(u"system trust store not loaded");
            return kNoContext;
        }
        if (!options.caFile.empty()) {
            std::string path = NativePath(options.caFile);
            if (SSL_CTX_load_verify_locations(d.ctx, path.c_str(), nullptr) != 1) {
                d.SetLibraryError(u"cafile not loaded: " + options.caFile);
                return kNoContext;
            }
        }
    } else {
        SSL_CTX_set_verify(d.ctx, SSL_VERIFY_NONE, nullptr);
    }

    d.ssl = SSL_new(d.ctx);
    BIO* bio = d.ssl ? BIO_new(SocketBioMethod()) : nullptr;
    if (!bio) {
        d.SetLibraryError(u"TLS connection failed");
        return kNoConnection;
    }
    // The BIO keeps only the socket's address, so the Socket must stay alive until Close or the
    // next Connect.
    BIO_set_data(bio, &socket);
    // One BIO serves both directions. SSL_set_bio gives its ownership to the SSL object, so
    // SSL_free releases it.
    SSL_set_bio(d.ssl, bio, bio);
    std::string host(hostName);
    // The host is lowercased byte by byte before it is used for SNI and the certificate check.
    for (auto& c : host) c = char(ToLowerChar(char16_t(static_cast<unsigned char>(c))));
    bool dotted = IsDottedAddress(host);
    if (!host.empty() && !dotted) SSL_set_tlsext_host_name(d.ssl, host.c_str());
    if (options.verify) {
        int ok = dotted ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(d.ssl), host.c_str())
                        : SSL_set1_host(d.ssl, host.c_str());
        // With verification on, an empty host fails here because there is nothing to match the
        // certificate against.
        if (ok != 1 || host.empty()) {
            d.SetLibraryError(u"host name not usable for the certificate check");
            return kNoConnection;
        }
    }
    // The handshake runs on a blocking socket so that SSL_connect finishes in one call instead of
    // stopping on a would-block retry.
    if (!socket.SetBlocking(true)) {
        d.errorText = u"socket mode";
        return kHandshakeFailed;
    }
    if (SSL_connect(d.ssl) != 1) {
        long verdict = SSL_get_verify_result(d.ssl);
        // A failed certificate check gets the verifier's own reason. Any other handshake failure
        // gets the library's queued error.
        if (options.verify && verdict != X509_V_OK) {
            d.errorText = u"server not trusted: ";
            d.errorText += Utf8ToUtf16(X509_verify_cert_error_string(verdict));
            ERR_clear_error();
        } else {
            d.SetLibraryError(u"TLS handshake failed");
        }
        return kHandshakeFailed;
    }
    d.connected = true;
    return kOk;
}

int TlsStream::Read(void* buffer, int length) {
    if (!IsConnected() || length <= 0) return -1;
    // Returns the number of bytes read, kWantRead when nothing has arrived yet, and -1 for any
    // other failure. It returns 0 when the peer closes, which with SSL_OP_IGNORE_UNEXPECTED_EOF
    // set includes a close without the TLS goodbye.
    int n = SSL_read(m_impl->ssl, buffer, length);
    if (n > 0) return n;
    int err = SSL_get_error(m_impl->ssl, n);
    ERR_clear_error();
    if (err == SSL_ERROR_WANT_READ) return kWantRead;
    if (err == SSL_ERROR_ZERO_RETURN) return 0;
    return -1;
}

bool TlsStream::Write(const void* data, size_t length) {
    if (!IsConnected()) return false;
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        // SSL_write takes an int length, so larger buffers go out in pieces of at most INT_MAX.
        // Each successful write advances by the count it reports.
        int chunk = length > size_t(INT_MAX) ? INT_MAX : int(length);
        int n = SSL_write(m_impl->ssl, p, chunk);
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        p += n;
        length -= size_t(n);
    }
    return true;
}

void TlsStream::Shutdown() {
    // The flag keeps close_notify from being sent twice. Close resets it for the next connection.
    if (IsConnected() && !m_impl->shutdown) {
        m_impl->shutdown = true;
        SSL_shutdown(m_impl->ssl);
        ERR_clear_error();
    }
}

void TlsStream::Close() {
    Impl& d = *m_impl;
    // The connection is freed before its context. For a stream that never connected, both are
    // simply null.
    if (d.ssl) SSL_free(d.ssl);
    if (d.ctx) SSL_CTX_free(d.ctx);
    d.ssl = nullptr;
    d.ctx = nullptr;
    d.connected = false;
    d.shutdown = false;
}

}  // namespace plat
