// The system's HTTP client in its asynchronous mode, for callers that a silent
// server must not hold: an operation that goes on in the background is waited
// for in short slices, the caller's abort check is asked between them, and a
// wait longer than its limit closes the request, which is how the system ends
// an operation under way. Whatever a background operation may still touch
// after that (its buffers, its completion) belongs to a state that lives until
// the system has closed the last handle, not to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/WinApi.h"
#include <wininet.h>

namespace plat::win {

class AsyncInternet {
public:
    using AbortCheck = std::function<bool()>;

    AsyncInternet();
    ~AsyncInternet();
    AsyncInternet(const AsyncInternet&) = delete;
    AsyncInternet& operator=(const AsyncInternet&) = delete;

    // The system's own limits for each handle made from here on; the waits
    // below keep the same ones themselves.
    void SetTimeouts(DWORD connectMs, DWORD sendMs, DWORD receiveMs);
    void SetAbortCheck(AbortCheck aborted) { m_aborted = std::move(aborted); }

    // The session, once; then a connection to one server and a request on it.
    bool Open(std::u16string_view agent);
    bool Connect(std::u16string_view host, uint16_t port);
    bool OpenRequest(std::u16string_view verb, std::u16string_view path, DWORD flags);
    HINTERNET Request() const { return m_request; }
    void CloseRequest();
    void CloseConnection();

    // The request header goes out (after connecting), announcing `total` body bytes.
    bool SendRequest(DWORD total, uint32_t limitMs);
    // A piece of the body, all of it.
    bool Write(const void* data, size_t length, uint32_t limitMs);
    // The body is complete: waits for the reply header; a reply without a
    // status line is a failure.
    bool EndRequest(uint32_t limitMs);
    // Reply body bytes, 0 at the end, -1 on failure.
    int64_t Read(void* buffer, size_t length, uint32_t limitMs);

private:
    struct State;

    // Waits for the operation that `started` reports on: TRUE when it is done
    // already, otherwise the system's last error (ERROR_IO_PENDING: under way).
    // `counts`: its result is a number of bytes rather than a success flag.
    bool Finish(BOOL started, uint32_t limitMs, bool counts = false);
    bool Abandon(DWORD code);

    State* m_state;  // shared with the system's callbacks, see State
    AbortCheck m_aborted;
    DWORD m_timeouts[3] = {0, 0, 0};
    HINTERNET m_session = nullptr, m_connection = nullptr, m_request = nullptr;
    DWORD m_failure = 0;  // set once an operation was abandoned: nothing runs after it
    uint64_t m_waitedMs = 0;  // how long the last operation went on in the background
};

}  // namespace plat::win
