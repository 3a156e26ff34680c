/*
 * Wraps Winsock for IPv4 TCP: address parsing and name lookup, a client connect with a time-out,
 * sending and receiving, and a loopback listener that accepts connections. Every entry that may
 * open the first socket or do the first lookup calls StartWinsock, which runs WSAStartup once per
 * process and caches the outcome. Socket keeps its SOCKET as an intptr_t in m_fd, with -1 meaning
 * closed. Failures copy the Winsock error into the layer's last error through Fail and then return
 * false or -1. Connect is non-blocking only while it waits and then goes back to blocking, so Send
 * and Recv later block within the limits set by SetReceiveTimeout and SetSendTimeout.
 */
#include "platform/Socket.h"

#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/win/WinString.h"

namespace plat {

namespace {

// Winsock is started once for the process, before the first socket or name.
bool StartWinsock() {
    // A function-local static is set up once, even when several threads arrive at the same time,
    // so a failed startup is remembered and never tried again.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Turns the stored intptr_t back into the SOCKET that each Winsock call takes.
SOCKET S(intptr_t fd) { return static_cast<SOCKET>(fd); }

// Returns false so callers can write "return Fail();" or "call() == 0 || Fail()". It must run
// before any other Winsock call replaces the error.
bool Fail() {
    plat::SetLastError(uint32_t(::WSAGetLastError()));
    return false;
}

// select() on one socket; 1 ready, 0 time-out, -1 error.
int WaitOne(intptr_t fd, bool forWrite, uint32_t timeoutMs) {
    // Winsock reports a failed non-blocking connect in the except set rather than the write set,
    // so a refused connect wakes this wait at once and Connect then reads SO_ERROR.
    fd_set set, failed;
    FD_ZERO(&set);
    FD_ZERO(&failed);
    FD_SET(S(fd), &set);
    FD_SET(S(fd), &failed);
    // For example, 2500 ms becomes {2 s, 500000 us}.
    timeval tv = {long(timeoutMs / 1000), long((timeoutMs % 1000) * 1000)};
    // Winsock ignores the first argument. kNoTimeout passes a null timeval, so the wait has no
    // limit. A positive count, even when the socket sits in both sets, is reduced to 1.
    int r = ::select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &failed,
                     timeoutMs == Socket::kNoTimeout ? nullptr : &tv);
    if (r == SOCKET_ERROR) {
        Fail();
        return -1;
    }
    return r > 0 ? 1 : 0;
}

// kNoTimeout becomes 0, which Winsock reads as no limit. 0 becomes 1 ms, so the caller still gets
// the shortest wait. Any other value, such as 5000, passes through unchanged.
bool SetTimeoutOption(intptr_t fd, int option, uint32_t timeoutMs) {
    // 0 means "forever" to Winsock; the shortest wait is meant.
    DWORD ms = timeoutMs == Socket::kNoTimeout ? 0 : timeoutMs == 0 ? 1 : timeoutMs;
    return ::setsockopt(S(fd), SOL_SOCKET, option, reinterpret_cast<const char*>(&ms),
                        sizeof ms) == 0 ||
           Fail();
}

}  // namespace

bool ParseIpv4(std::u16string_view text, Ipv4Address& address) {
    if (!StartWinsock()) return false;
    in_addr a;
    if (::inet_pton(AF_INET, Utf16ToUtf8(text).c_str(), &a) != 1) return false;
    address = ntohl(a.s_addr);
    return true;
}

// Literal addresses are tried first, so they need no lookup.
bool ResolveIpv4(std::u16string_view host, Ipv4Address& address) {
    if (ParseIpv4(host, address)) return true;
    if (!StartWinsock()) return Fail();
    std::string name = Utf16ToUtf8(host);
    // c_str would cut a name at an embedded NUL, so such a name is rejected with WSAEINVAL rather
    // than looking up only its prefix.
    if (name.empty() || name.find('\0') != std::string::npos) {
        plat::SetLastError(WSAEINVAL);
        return false;
    }
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (r != 0 || !list) {
        // A non-zero getaddrinfo result is itself the error code.
        plat::SetLastError(r != 0 ? uint32_t(r) : uint32_t(WSAHOST_NOT_FOUND));
        return false;
    }
    // Only the first IPv4 entry is used.
    address = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(list);
    return true;
}

// Close comes first, so calling this on an open Socket drops the old socket rather than leaking
// it.
bool Socket::Create() {
    Close();
    if (!StartWinsock()) return Fail();
    // Not inherited by the programs we start. Overlapped, as socket() makes
    // them: on a socket without that flag the receive and send time-outs never
    // take effect, and a silent peer would hold a blocking call for ever.
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                            WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return Fail();
    m_fd = intptr_t(s);
    return true;
}

bool Socket::Connect(Ipv4Address address, uint16_t port, uint32_t timeoutMs) {
    // Creates the socket on demand when none is open.
    if (m_fd < 0 && !Create()) return false;
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    // Non-blocking while connecting, so that the wait has a limit.
    if (!SetBlocking(false)) return false;
    // A non-blocking connect normally fails with WSAEWOULDBLOCK while it proceeds; an immediate
    // success skips the wait.
    if (::connect(S(m_fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return Fail();
        int ready = WaitOne(m_fd, true, timeoutMs);
        if (ready < 0) return false;
        int err = 0;
        int len = sizeof err;
        // A wait that ends with nothing ready is reported as kErrorTimedOut.
        if (ready == 0) {
            plat::SetLastError(kErrorTimedOut);
            return false;
        }
        // select only says that the attempt has finished; SO_ERROR tells whether it succeeded.
        if (::getsockopt(S(m_fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
            return Fail();
        if (err != 0) {
            plat::SetLastError(uint32_t(err));
            return false;
        }
    }
    // Blocking mode is restored, so later Send and Recv calls use the socket time-outs.
    return SetBlocking(true);
}

int64_t Socket::Send(const void* data, size_t length) {
    // send and recv take an int length, so requests are capped at 0x40000000 bytes. The returned
    // count may therefore be shorter than length, and the caller must loop.
    int chunk = length > 0x40000000 ? 0x40000000 : int(length);
    int n = ::send(S(m_fd), static_cast<const char*>(data), chunk, 0);
    if (n == SOCKET_ERROR) {
        Fail();
        return -1;
    }
    return n;
}

// Returns 0 when the peer has closed, and -1 on error. A receive time-out appears as
// kErrorWouldBlock, which TlsStream::Read turns into kWantRead.
int64_t Socket::Recv(void* buffer, size_t length) {
    int chunk = length > 0x40000000 ? 0x40000000 : int(length);
    int n = ::recv(S(m_fd), static_cast<char*>(buffer), chunk, 0);
    if (n == SOCKET_ERROR) {
        int err = ::WSAGetLastError();
        // A receive time-out reads as "nothing yet", as on the other systems.
        plat::SetLastError(err == WSAETIMEDOUT ? kErrorWouldBlock : uint32_t(err));
        return -1;
    }
    return n;
}

// Returns 1 when the socket is readable, 0 on time-out and -1 on error, as WaitOne does.
int Socket::WaitReadable(uint32_t timeoutMs) { return WaitOne(m_fd, false, timeoutMs); }

bool Socket::SetBlocking(bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return ::ioctlsocket(S(m_fd), FIONBIO, &nonBlocking) == 0 || Fail();
}

bool Socket::SetReceiveTimeout(uint32_t timeoutMs) {
    return SetTimeoutOption(m_fd, SO_RCVTIMEO, timeoutMs);
}

bool Socket::SetSendTimeout(uint32_t timeoutMs) {
    return SetTimeoutOption(m_fd, SO_SNDTIMEO, timeoutMs);
}

// Half-closes the socket: the peer sees the end of the stream, and this side can still receive.
void Socket::ShutdownSend() {
    if (m_fd >= 0) ::shutdown(S(m_fd), SD_SEND);
}

// Safe to call again, because m_fd is -1 afterwards.
void Socket::Close() {
    if (m_fd >= 0) ::closesocket(S(m_fd));
    m_fd = -1;
}

bool Socket::ListenLoopback(uint16_t port, int backlog) {
    if (!Create()) return false;
    // Nobody else may take the port from under us.
    BOOL one = TRUE;
    ::setsockopt(S(m_fd), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                 sizeof one);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(S(m_fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(S(m_fd), backlog) != 0) {
        Fail();
        Close();
        return false;
    }
    return true;
}

// Returns 0 when the socket is closed or getsockname fails.
uint16_t Socket::LocalPort() const {
    sockaddr_in sa = {};
    int len = sizeof sa;
    if (m_fd < 0 || ::getsockname(S(m_fd), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

// On a time-out (kErrorTimedOut) or an error, a closed Socket comes back, so callers test it
// before use. Clearing the inherit flag matches the WSA_FLAG_NO_HANDLE_INHERIT that Create sets.
Socket Socket::Accept(uint32_t timeoutMs) {
    Socket s;
    int r = WaitOne(m_fd, false, timeoutMs);
    if (r <= 0) {
        if (r == 0) plat::SetLastError(kErrorTimedOut);
        return s;
    }
    SOCKET fd = ::accept(S(m_fd), nullptr, nullptr);
    if (fd == INVALID_SOCKET) {
        Fail();
        return s;
    }
    ::SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
    s.m_fd = intptr_t(fd);
    return s;
}

}  // namespace plat
