#include "platform/win/AsyncInternet.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/HttpRequest.h"
#include "platform/Time.h"
#include "platform/win/WinString.h"

namespace plat::win {

namespace {

// Longest single wait, so that an abort is seen soon.
constexpr DWORD kSliceMs = 100;
constexpr DWORD kLargestPiece = 0x100000;

}  // namespace

// Shared by the owner and the handles the system holds: every handle made with
// this state as its context holds a reference until the system says it closed
// it (INTERNET_STATUS_HANDLE_CLOSING), the owner holds one until it goes. The
// last one frees it, so an operation that runs on after its request was given
// up still finds its buffers.
struct AsyncInternet::State {
    std::atomic<long> refs{1};
    Handle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // The completion of the operation under way.
    DWORD_PTR result = 0;
    DWORD error = 0;
    DWORD count = 0;           // bytes written, read or available
    std::vector<char> buffer;  // what a write sends or a read fills
    INTERNET_BUFFERSW send = {};

    void AddRef() { refs.fetch_add(1); }
    void Release() {
        if (refs.fetch_sub(1) == 1) delete this;
    }
    DWORD_PTR Context() { return reinterpret_cast<DWORD_PTR>(this); }
    void Start() {
        result = 0;
        error = 0;
        count = 0;
        ::ResetEvent(done.Get());
    }

    static void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
        State* s = reinterpret_cast<State*>(context);
        if (!s) return;
        if (status == INTERNET_STATUS_REQUEST_COMPLETE && info) {
            const auto* r = static_cast<const INTERNET_ASYNC_RESULT*>(info);
            s->result = r->dwResult;
            s->error = r->dwError;
            ::SetEvent(s->done.Get());
        } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
            s->Release();
        }
    }
};

AsyncInternet::AsyncInternet() : m_state(new State) {}

AsyncInternet::~AsyncInternet() {
    CloseConnection();
    if (m_session) ::InternetCloseHandle(m_session);
    m_state->Release();
}

void AsyncInternet::SetTimeouts(DWORD connectMs, DWORD sendMs, DWORD receiveMs) {
    m_timeouts[0] = connectMs;
    m_timeouts[1] = sendMs;
    m_timeouts[2] = receiveMs;
}

bool AsyncInternet::Open(std::u16string_view agent) {
    m_session = ::InternetOpenW(Wide(agent).c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                INTERNET_FLAG_ASYNC);
    if (!m_session) return FailWithSystemError();
    // Handles made later take the callback over from the session.
    if (::InternetSetStatusCallbackW(m_session, &State::OnStatus) == INTERNET_INVALID_STATUS_CALLBACK)
        return FailWithSystemError();
    return true;
}

bool AsyncInternet::Connect(std::u16string_view host, uint16_t port) {
    CloseConnection();
    // A handle that is never made keeps its reference: whether the system said
    // goodbye to it is not known, and a state kept is better than one freed twice.
    m_state->AddRef();
    m_connection = ::InternetConnectW(m_session, Wide(host).c_str(), port, nullptr, nullptr,
                                      INTERNET_SERVICE_HTTP, 0, m_state->Context());
    if (!m_connection) return FailWithSystemError();
    ::InternetSetOptionW(m_connection, INTERNET_OPTION_CONNECT_TIMEOUT, &m_timeouts[0], sizeof(DWORD));
    return true;
}

bool AsyncInternet::OpenRequest(std::u16string_view verb, std::u16string_view path, DWORD flags) {
    CloseRequest();
    m_state->AddRef();
    m_request = ::HttpOpenRequestW(m_connection, Wide(verb).c_str(), Wide(path).c_str(), nullptr,
                                   nullptr, nullptr, flags, m_state->Context());
    if (!m_request) return FailWithSystemError();
    // Set on the request itself: not every implementation hands the session's
    // limits down to it.
    const DWORD options[] = {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                             INTERNET_OPTION_RECEIVE_TIMEOUT};
    for (int i = 0; i < 3; ++i)
        ::InternetSetOptionW(m_request, options[i], &m_timeouts[i], sizeof(DWORD));
    return true;
}

void AsyncInternet::CloseRequest() {
    if (m_request) ::InternetCloseHandle(m_request);
    m_request = nullptr;
}

void AsyncInternet::CloseConnection() {
    CloseRequest();
    if (m_connection) ::InternetCloseHandle(m_connection);
    m_connection = nullptr;
}

bool AsyncInternet::SendRequest(DWORD total, uint32_t limitMs) {
    if (m_failure) return FailWith(m_failure);
    m_state->Start();
    m_state->send = {};
    m_state->send.dwStructSize = sizeof m_state->send;
    m_state->send.dwBufferTotal = total;
    return Finish(::HttpSendRequestExW(m_request, &m_state->send, nullptr, 0, m_state->Context()),
                  limitMs);
}

bool AsyncInternet::Write(const void* data, size_t length, uint32_t limitMs) {
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        if (m_failure) return FailWith(m_failure);
        DWORD piece = DWORD(std::min<size_t>(length, 65536));
        m_state->Start();
        m_state->buffer.assign(p, p + piece);
        if (!Finish(::InternetWriteFile(m_request, m_state->buffer.data(), piece, &m_state->count),
                    limitMs))
            return false;
        // A write completed in the background reports no count: it took the piece.
        DWORD n = m_state->count ? std::min(m_state->count, piece) : piece;
        p += n;
        length -= n;
    }
    return true;
}

bool AsyncInternet::EndRequest(uint32_t limitMs) {
    if (m_failure) return FailWith(m_failure);
    m_state->Start();
    if (!Finish(::HttpEndRequestW(m_request, nullptr, 0, m_state->Context()), limitMs)) return false;
    // A reply has a status line. Wine's client reports a server that went away
    // or stayed silent until the system's own time-out as a reply without one.
    DWORD status = 0, size = sizeof status;
    if (::HttpQueryInfoW(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                         nullptr) &&
        status != 0)
        return true;
    return FailWith(m_waitedMs >= limitMs ? kErrorHttpTimedOut : ERROR_HTTP_INVALID_SERVER_RESPONSE);
}

int64_t AsyncInternet::Read(void* buffer, size_t length, uint32_t limitMs) {
    if (m_failure) {
        FailWith(m_failure);
        return -1;
    }
    // Waits for data (or the end) first; the read then takes what is there.
    m_state->Start();
    if (!Finish(::InternetQueryDataAvailable(m_request, &m_state->count, 0, m_state->Context()),
                limitMs, true))
        return -1;
    DWORD want = DWORD(std::min<size_t>({length, m_state->count, kLargestPiece}));
    // Nothing after waiting the whole limit is a silent server, not the end.
    if (want == 0 && m_waitedMs >= limitMs) {
        FailWith(kErrorHttpTimedOut);
        return -1;
    }
    if (want == 0) return 0;
    m_state->Start();
    m_state->buffer.resize(want);
    if (!Finish(::InternetReadFile(m_request, m_state->buffer.data(), want, &m_state->count),
                limitMs))
        return -1;
    DWORD n = std::min(m_state->count, want);
    std::memcpy(buffer, m_state->buffer.data(), n);
    return n;
}

bool AsyncInternet::Finish(BOOL started, uint32_t limitMs, bool counts) {
    m_waitedMs = 0;
    if (started) return true;
    DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING) return FailWith(error);
    const uint64_t since = TickCount64();
    while (::WaitForSingleObject(m_state->done.Get(), kSliceMs) != WAIT_OBJECT_0) {
        if (m_aborted && m_aborted()) return Abandon(kErrorHttpAborted);
        if (TickCount64() - since >= limitMs) return Abandon(kErrorHttpTimedOut);
    }
    m_waitedMs = TickCount64() - since;
    if (m_state->error != ERROR_SUCCESS) return FailWith(m_state->error);
    if (counts) {
        // The count comes through the pointer or as the result, by implementation.
        if (m_state->count == 0) m_state->count = DWORD(m_state->result);
        return true;
    }
    return m_state->result || FailWith(ERROR_INTERNET_INTERNAL_ERROR);
}

bool AsyncInternet::Abandon(DWORD code) {
    // Closing the request ends the operation under way; the state outlives it.
    // Wine 8 does not cancel it: the operation, and the connection, go on until
    // the request's own time-out. The caller has its answer at once either way.
    m_failure = code;
    CloseRequest();
    return FailWith(code);
}

}  // namespace plat::win
