/*
 * A POP3 client that logs in with USER and PASS over a plain socket or over TLS, keeping the
 * failure text in m_errorText for the caller. LoginPlain resolves the host, connects with timed
 * retries, reads the greeting and hands over to Authenticate; LoginTls connects a raw socket and
 * runs the TLS handshake under the process-wide TLS lock before doing the same. Every read goes
 * through Read and ReadLine, which choose socket or TLS by m_useTls and bound each wait by the
 * link's read limit. m_loggedIn gates Quit, which the destructor calls before closing.
 */
#include "monitor/Mail/POP3.h"

#include <mutex>

#include "monitor/Files/Log.h"
#include "monitor/Text/TextConvert.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Text.h"

const char16_t kPop3LoginRefused[] = u"登录失败，请检查用户名或密码设置是否正确！";

namespace {

const char16_t kConnectFailed[] = u"连接服务器失败，请检查网络连接是否正常！";
const char16_t kConnectFailedCheck[] =
    u"连接服务器失败，请检查网络连接是否正常，或服务器名和端口设置是否正确！";
const char16_t kGreetingLost[] = u"连接服务器超时导致收信中断，请检查网络连接是否正常！";
const char16_t kNoAnswer[] = u"登录失败，服务器没响应！";
const char16_t kBadProtocol[] = u"Invalid Server SSL Protocol！";
const char16_t kNoTlsObject[] = u"Error creating an SSL context！";

// What the refusal line shows instead of the password: whether one was given,
// nothing of what it is.
const char16_t kPasswordShown[] = u"******";

// Indexed as 2*step for a command that got no answer and 2*step+1 for a refusal, step 0 being USER
// and step 1 PASS, so each failure point logs its own mark.
const char16_t* const kPlainMarks[4] = {u" (**Connect 3**)\r\n", u" (**Connect 4**)\r\n",
                                        u" (**Connect 5**)\r\n", u" (**Connect 6**)\r\n"};
const char16_t* const kTlsMarks[4] = {u" (**SSL_conncect 4**)\r\n", u" (**SSL_conncect 5**)\r\n",
                                      u" (**SSL_conncect 6**)\r\n", u" (**SSL_conncect 7**)\r\n"};

// A case-insensitive test for a reply starting "+OK"; the && chain stops at the first mismatch, so
// the NUL of an empty or short reply is never read past.
bool IsPositive(const char* reply) {
    return plat::ToUpperChar(char16_t(reply[0])) == u'+' &&
           plat::ToUpperChar(char16_t(reply[1])) == u'O' &&
           plat::ToUpperChar(char16_t(reply[2])) == u'K';
}

std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// The socket layer's error text as the log shows system errors.
std::u16string ErrorOf(uint32_t code) {
    plat::SetLastError(code);
    return LastErrorText();
}

}  // namespace

CPOP3::CPOP3(const char16_t* host, int port, const char16_t* user, const char16_t* password)
    : m_port(port), m_host(Text(host)), m_user(Text(user)), m_password(Text(password)) {}

// A logged-in session sends QUIT before the sockets are closed; otherwise only the closing is
// done.
CPOP3::~CPOP3() {
    if (m_loggedIn) Quit();
    CloseAll();
}

void CPOP3::SetUser(const char16_t* user, const char16_t* password) {
    if (!user || !password) return;
    m_user = user;
    m_password = password;
}

// The TLS layer is shut down and closed before the raw socket beneath it.
void CPOP3::CloseTls() {
    m_tls.Shutdown();
    m_tls.Close();
    m_rawSocket.Close();
}

void CPOP3::CloseAll() {
    CloseTls();
    m_socket.Close();
}

// --- Reading and writing -------------------------------------------------------------------

int CPOP3::Read(char* buffer, int size) {
    const uint32_t limit = m_link.waits.readLimitMs;
    // kWantRead means no whole record is decrypted yet, so the remaining time is spent waiting on
    // the raw socket: with a limit of 30000 and 12000 spent, the wait is 18000. Zero and errors
    // both come back as -1.
    if (m_useTls) {
        const uint64_t start = m_link.Tick();
        for (;;) {
            int n = m_tls.Read(buffer, size);
            if (n != CTlsClient::kWantRead) return n > 0 ? n : -1;
            uint64_t spent = m_link.Tick() - start;
            if (spent >= limit) {
                WRITE_LOG(u"连接服务器超出最大连接时限 30s！ (**Select 1**)\r\n");
                return -1;
            }
            // Waiting for the socket in place of polling: the same limit, no
            // delay once the bytes are there.
            m_rawSocket.WaitReadable(uint32_t(limit - spent));
        }
    }
    // A positive wait returns the received count as it is, 0 included when the peer closed, which
    // ReadLine treats as failure; a timeout or a failed wait logs and gives -1.
    int ready = m_socket.WaitReadable(limit);
    if (ready > 0) return int(m_socket.Recv(buffer, size_t(size)));
    if (ready == 0) {
        WRITE_LOG(u"连接服务器超出最大连接时限 30s！(**Select 2**)\r\n");
        return -1;
    }
    WRITE_LOGF(u"%s\r\n", LastErrorText());
    return -1;
}

// Reads one byte at a time so nothing past the line end is consumed. With size 4 and "+OK
// hello\r\n", "+OK" is kept, 3 is returned and the whole line is consumed.
int CPOP3::ReadLine(char* buffer, int size) {
    if (size <= 0) return -1;
    int kept = 0;
    buffer[0] = 0;
    for (;;) {
        char c;
        if (Read(&c, 1) <= 0) {
            buffer[kept] = 0;
            return -1;
        }
        // An overlong line is cut, but read up to its end so the next reply
        // starts where it should.
        if (kept < size - 1) buffer[kept++] = c;
        if (c == '\n') break;
    }
    buffer[kept] = 0;
    return kept;
}

bool CPOP3::SendCommand(const std::u16string& command) {
    std::string bytes = ToNarrow(plat::CP_ACP, command).value_or(std::string());
    if (m_useTls) return m_tls.Write(bytes.data(), bytes.size());
    return m_socket.SendAll(bytes.data(), bytes.size());
}

// The server's reply is decoded as UTF-8 for the log; the password appears only as the mask, or as
// nothing when empty.
void CPOP3::Refused(const char16_t* mark) {
    std::u16string reply = ToWide(plat::CP_UTF8, m_reply).value_or(std::u16string());
    WRITE_LOGF(u"user: %s, password: %s,server return info: %s \r\n%s%s", m_user,
               m_password.empty() ? u"" : kPasswordShown, reply, kPop3LoginRefused, mark);
    m_errorText = kPop3LoginRefused;
}

// A CR, LF or NUL would end the command line early or start another, so such a credential is
// refused before anything is sent; the explicit length 3 keeps the NUL in the set.
bool IsSendableCredential(std::u16string_view text) {
    return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
}

int CPOP3::Authenticate(const char16_t* const marks[4]) {
    if (!IsSendableCredential(m_user) || !IsSendableCredential(m_password)) {
        WRITE_LOG(u"user or password holds a line break or NUL, not sent \r\n");
        m_errorText = kPop3LoginRefused;
        CloseAll();
        return 0;
    }
    const std::u16string commands[2] = {plat::Format(u"USER %s\r\n", m_user),
                                        plat::Format(u"PASS %s\r\n", m_password)};
    // USER then PASS, each sent and answered in turn; a failed send or read and a negative reply
    // both close everything and return 0 with m_errorText set.
    for (int step = 0; step < 2; ++step) {
        // A command that cannot be sent gets no answer either; no need to wait.
        if (!SendCommand(commands[step]) || ReadLine(m_reply, sizeof m_reply) < 0) {
            m_errorText = kNoAnswer;
            WRITE_LOGF(u"%s%s", kNoAnswer, marks[2 * step]);
            CloseAll();
            return 0;
        }
        if (!IsPositive(m_reply)) {
            Refused(marks[2 * step + 1]);
            CloseAll();
            return 0;
        }
    }
    m_loggedIn = 1;
    return 1;
}

// --- Plain login ---------------------------------------------------------------------------

bool CPOP3::ConnectPlain(plat::Ipv4Address address, const std::u16string& ip) {
    // The first attempt connects at once; each later one waits reconnectMs after the previous
    // failure. retries counts failed reattempts, so with connectRetries 2 there are four attempts
    // in all.
    const ServerWaits& waits = m_link.waits;
    const uint16_t port = uint16_t(m_port);
    if (m_socket.Connect(address, port, waits.connectLimitMs)) return true;
    uint32_t error = plat::GetLastError();
    int retries = 0;
    bool connected = false;
    // The pause is a thread timer on the desktop's clock: the thread sleeps in
    // its message wait and still handles its windows' messages.
    CMessageWait& wait = *m_link.wait;
    uint64_t last = wait.Now();
    uintptr_t timer = wait.StartTimer(waits.reconnectMs);
    for (;;) {
        if (!wait.PumpWaiting()) break;  // the program is ending
        // Once the flag that m_keepGoing points at is 0, retrying stops and the socket is closed.
        if (m_keepGoing && *m_keepGoing == 0) {
            m_socket.Close();
            break;
        }
        // The pause is measured from the last failure; without a timer the wait is bounded by what
        // remains of it instead of being endless.
        const uint64_t spent = wait.Now() - last;
        if (spent < waits.reconnectMs) {
            // False from the endless wait only with the hand-driven clock, when
            // nothing is left to come.
            if (timer) {
                if (!wait.Wait(CMessageWait::kForever)) break;
            } else {
                wait.Wait(uint32_t(waits.reconnectMs - spent));
            }
            continue;
        }
        wait.StopTimer(timer);
        timer = 0;
        // Each reattempt starts from a new socket.
        m_socket.Close();
        connected = m_socket.Create() && m_socket.Connect(address, port, waits.connectLimitMs);
        if (connected) break;
        error = plat::GetLastError();
        if (++retries > waits.connectRetries) break;
        last = wait.Now();
        timer = wait.StartTimer(waits.reconnectMs);
    }
    if (timer) wait.StopTimer(timer);
    if (connected) return true;
    m_errorText = kConnectFailedCheck;
    // The logged error is that of the last failed attempt.
    WRITE_LOGF(u"hostname: %s, ip: %s, port: %d ,%s  (**Connect 1**)\r\n%s\r\n", m_host, ip, m_port,
               ErrorOf(error), m_errorText);
    m_socket.Close();
    return false;
}

int CPOP3::LoginPlain() {
    if (m_loggedIn) return 1;
    m_useTls = false;
    if (!m_socket.Create()) {
        m_errorText = kConnectFailed;
        return 0;
    }
    plat::Ipv4Address address = 0;
    if (!m_link.Resolve(m_host, address)) {
        m_errorText = kConnectFailed;
        m_socket.Close();
        return 0;
    }
    if (!ConnectPlain(address, plat::FormatIpv4(address))) return 0;
    // The greeting line is read and passed over, so the reply to USER starts on its own line.
    if (ReadLine(m_reply, sizeof m_reply) < 0) {
        m_errorText = kGreetingLost;
        WRITE_LOGF(u"%s (**Connect 2**)\r\n", kGreetingLost);
        CloseAll();
        return 0;
    }
    return Authenticate(kPlainMarks);
}

// --- TLS -----------------------------------------------------------------------------------

bool CPOP3::ConnectRaw(plat::Ipv4Address address) {
    const uint32_t limit = m_link.waits.readLimitMs;
    // The limits bound the handshake too: a server that accepts and never
    // speaks TLS must not hold the thread for good.
    return m_rawSocket.Create() &&
           m_rawSocket.Connect(address, uint16_t(m_port), m_link.waits.connectLimitMs) &&
           m_rawSocket.SetReceiveTimeout(limit) && m_rawSocket.SetSendTimeout(limit);
}

// The port given here replaces the one from construction; an already logged-in client returns 1 at
// once.
int CPOP3::LoginTls(int port) {
    if (m_loggedIn) return 1;
    m_useTls = true;
    m_port = port;
    const std::string host = plat::Utf16ToUtf8(m_host);
    plat::Ipv4Address address = 0;
    if (!m_link.Resolve(m_host, address)) {
        m_errorText = kConnectFailedCheck;
        WRITE_LOGF(u"%s (**SSL_conncect 1**)\r\n", LastErrorText());
        return 0;
    }
    const std::u16string ip = plat::FormatIpv4(address);
    if (!ConnectRaw(address)) {
        m_errorText = kConnectFailedCheck;
        WRITE_LOGF(u"hostname: %s, ip:%s ,port: %d ,%s\r\n (**SSL_conncect 2**)\r\n", m_host, ip,
                   port, LastErrorText());
        m_rawSocket.Close();
        return 0;
    }
    // Held for the whole login, so no other TLS set-up runs in between.
    std::lock_guard<std::recursive_mutex> lock(TlsLock());
    switch (m_tls.Connect(m_rawSocket, host, ReadTlsSettings())) {
        case CTlsClient::kTlsOk:
            break;
        case CTlsClient::kTlsNoContext:
            m_errorText = kBadProtocol;
            WRITE_LOGF(u"%s\r\n%s\r\n", kBadProtocol, m_tls.ErrorText());
            CloseTls();
            return 0;
        case CTlsClient::kTlsNoConnection:
            m_errorText = kNoTlsObject;
            WRITE_LOGF(u"%s\r\n%s\r\n", kNoTlsObject, m_tls.ErrorText());
            CloseTls();
            return 0;
        default:
            m_errorText = kConnectFailedCheck;
            // The TLS client's reason says more than the system's last error
            // (an untrusted certificate, for one).
            WRITE_LOGF(u"hostname: %s,ip:%s, port: %d ,%s\r\n (**SSL_conncect 3**)\r\n", m_host, ip,
                       port, m_tls.ErrorText());
            CloseTls();
            return 0;
    }
    // After the handshake the raw socket is non-blocking, and Read relies on kWantRead plus
    // WaitReadable to wait within the read limit.
    if (!m_rawSocket.SetBlocking(false)) {
        m_errorText = kConnectFailedCheck;
        CloseTls();
        return 0;
    }
    if (ReadLine(m_reply, sizeof m_reply) < 0) {
        m_errorText = kGreetingLost;
        WRITE_LOGF(u"%s (**SSL_conncect 4**)\r\n", kGreetingLost);
        CloseTls();
        return 0;
    }
    return Authenticate(kTlsMarks);
}

int CPOP3::Quit() {
    if (!m_loggedIn) return 1;
    SendCommand(u"QUIT\r\n");
    // At most one byte short of the buffer is read, leaving room for the NUL written next.
    int n = Read(m_reply, int(sizeof m_reply) - 1);
    m_reply[n > 0 ? n : 0] = 0;
    // Logged out either way: a second QUIT would only wait as long again.
    m_loggedIn = 0;
    CloseAll();
    // A QUIT with no answer still ends logged out and closed, but returns -1 with m_errorText
    // cleared.
    if (n < 0) {
        m_errorText.clear();
        WRITE_LOG(u"连接服务器超时导致收信中断，请检查网络连接是否正常！ (**Disconnected**)\r\n");
        return -1;
    }
    return 1;
}

// Connects over TLS without logging in, reads the first line, closes again and hands back that
// line decoded from the ANSI code page; m_loggedIn is left as it was.
bool CPOP3::ReadFirstLineTls(std::string_view host, int port, std::u16string& line) {
    m_useTls = true;
    m_port = port;
    const std::u16string wideHost = plat::Utf8ToUtf16(host);
    plat::Ipv4Address address = 0;
    if (!m_link.Resolve(wideHost, address)) {
        WRITE_LOG(u"pHost is NULL\r\n");
        return false;
    }
    if (!ConnectRaw(address)) {
        WRITE_LOGF(u"%s\r\n", kConnectFailedCheck);
        m_rawSocket.Close();
        return false;
    }
    switch (m_tls.Connect(m_rawSocket, host, ReadTlsSettings())) {
        case CTlsClient::kTlsOk:
            break;
        case CTlsClient::kTlsNoContext:
            WRITE_LOGF(u"%s\r\n%s\r\n", kBadProtocol, m_tls.ErrorText());
            CloseTls();
            return false;
        case CTlsClient::kTlsNoConnection:
            WRITE_LOGF(u"%s\r\n%s\r\n", kNoTlsObject, m_tls.ErrorText());
            CloseTls();
            return false;
        default:
            WRITE_LOGF(u"%s\r\n%s\r\n", kConnectFailedCheck, m_tls.ErrorText());
            CloseTls();
            return false;
    }
    if (!m_rawSocket.SetBlocking(false)) {
        WRITE_LOG(u"ioctlsocket failed !\r\n");
        CloseTls();
        return false;
    }
    if (ReadLine(m_reply, sizeof m_reply) < 0) {
        CloseTls();
        return false;
    }
    CloseTls();
    line = ToWide(plat::CP_ACP, m_reply).value_or(std::u16string());
    return true;
}
