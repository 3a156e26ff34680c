// A TLS client connection over one of our sockets, as the system's TLS library
// gives it (OpenSSL here, Schannel on Windows): the handshake with the server's
// certificate chain and host name checked, then reads and writes. A process-
// wide lock around set-up and handshakes is the caller's (the monitor's TLS
// lock), not this layer's.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Socket.h"

namespace plat {

struct TlsOptions {
    bool verify = true;     // the chain against the system's roots, and the host name
    std::u16string caFile;  // a PEM file trusted besides the system's roots; may be empty
};

class TlsStream {
public:
    enum Result {
        kOk = 0,
        kNoContext = 1,       // library or credentials set-up failed
        kNoConnection = 2,    // the connection object could not be made
        kHandshakeFailed = 3  // handshake failed or the server was not trusted
    };
    // Read: nothing arrived yet (non-blocking socket) or within the socket's
    // receive time-out.
    static constexpr int kWantRead = -2;

    TlsStream();
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Runs the handshake on a connected socket, which must outlive the stream.
    // `hostName` is the name the certificate must carry (a dotted address is
    // checked as an address). The socket is switched to blocking mode; its
    // time-outs bound the handshake.
    Result Connect(Socket& socket, std::string_view hostName, const TlsOptions& options);
    // Bytes read (at least 1), 0 when the server ended the connection, -1 on an
    // error, kWantRead.
    int Read(void* buffer, int length);
    bool Write(const void* data, size_t length);
    // Tells the server that we are done (once); the socket stays open.
    void Shutdown();
    void Close();
    bool IsConnected() const;
    // Why the last step failed: the certificate check's verdict or the library's text.
    const std::u16string& ErrorText() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat
