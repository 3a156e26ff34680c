// The POP3 login against mailsim, plain and TLS, and against servers that refuse,
// stay silent or cannot be found.
#include "monitor/Mail/POP3.h"

#include <gtest/gtest.h>

#include "support/AccountSupport.h"
#include "platform/window/Clock.h"
#if QN_SIM_DESKTOP
#include "support/DesktopTestSupport.h"
#include "platform/window/TestDesktop.h"
#endif

namespace {

using accounttest::Sim;

// kConnectFailed is the text expected when a plain login cannot resolve the host.
// kConnectFailedCheck adds a hint about the server name and port. It is expected for TLS connect
// failures (unknown host, refused port, no handshake, untrusted certificate) and for a plain
// connect that is still refused after its retries.
const char16_t kConnectFailed[] = u"连接服务器失败，请检查网络连接是否正常！";
const char16_t kConnectFailedCheck[] =
    u"连接服务器失败，请检查网络连接是否正常，或服务器名和端口设置是否正确！";

// Fixture for logins against the simulator; m_folder and the log come from SimTest. TearDown scans
// the log for m_password, so the password tried last must never appear in it.
class Pop3Test : public accounttest::SimTest {
protected:
    // On desktop builds the hand-driven clock and the desktop state are reset first, so a test
    // that drove the clock does not carry that into the next test.
    void TearDown() override {
#if QN_SIM_DESKTOP
        plat::SetRealClock();
        plat::ResetDesktop();
#endif
        accounttest::ExpectNoPasswordInLog(m_folder.Folder(), accounttest::kAccount, m_password);
    }

    // One login: plain on mailsim's pop3 listener, else TLS on pop3s.
    int Login(CPOP3& client, bool tls) {
        // The link must be set before logging in: tests that replace m_link.resolve rely on the
        // client using that resolver. The TLS path passes the pop3s port explicitly, while the
        // plain path uses the port given to the constructor.
        client.SetLink(m_link);
        client.SetTls(tls);
        return tls ? client.LoginTls(Sim().Port("pop3s")) : client.LoginPlain();
    }
    int Login(bool tls, const char16_t* user, const char16_t* password,
              std::u16string* error = nullptr) {
        // Stored before the attempt so TearDown checks the log for this password even when the
        // login fails.
        m_password = password;
        // The constructor gets an empty user and password; SetUser supplies the real ones just
        // below.
        CPOP3 client(u"localhost", Sim().Port(tls ? "pop3s" : "pop3"), u"", u"");
        client.SetUser(user, password);
        int ok = Login(client, tls);
        // The error text is read whatever the result, so a successful login can be checked for an
        // empty message.
        if (error) *error = client.ErrorText();
        return ok;
    }
    // The POP3 commands mailsim saw since the last call.
    std::vector<std::string> Commands() {
        qntest::JsonNode answer;
        std::vector<std::string> out;
        // The simulator's request record is read and cleared in one query, so each call sees only
        // commands since the previous call. If the query fails, the list is empty and any QUIT
        // count reads zero.
        if (!Sim().Command("\"cmd\": \"requests\", \"clear\": true", &answer)) return out;
        // Requests without a "command" field are skipped.
        for (const auto& r : answer["requests"].items)
            if (r.Has("command")) out.push_back(r["command"].text);
        return out;
    }
    // Each test gets a fresh copy, so a replaced resolver stays inside the test that set it.
    ServerLink m_link = accounttest::TestLink();
    std::u16string m_password = accounttest::kPassword;
};

TEST_F(Pop3Test, LogsInWithTheRightPasswordAndNamesTheStepThatRefusedTheWrongOne) {
    // Each case gives the transport, the password, the expected Login result (1 success, 0
    // refusal) and the log marker naming the step that refused a wrong password.
    struct Case {
        bool tls;
        const char16_t* password;
        int result;
        const char* mark;
    } cases[] = {
        {false, accounttest::kPassword, 1, nullptr},
        {true, accounttest::kPassword, 1, nullptr},
        {false, u"wrong-one", 0, "(**Connect 6**)"},
        {true, u"wrong-one", 0, "(**SSL_conncect 7**)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tls ? "tls" : "plain");
        std::u16string error;
        EXPECT_EQ(Login(c.tls, accounttest::kAccount, c.password, &error), c.result);
        if (c.result == 1) {
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(error, kPop3LoginRefused);
            // The marker differs between plain and TLS because a different step logs the refusal;
            // the whole log is printed when the marker is missing.
            EXPECT_NE(Log().find(c.mark), std::string::npos) << Log();
            // The log line masks the password with asterisks and keeps the server's -ERR reply.
            EXPECT_NE(Log().find("user: wang@quillnet.test, password: ******,server return info: "
                                 "-ERR"),
                      std::string::npos);
        }
        // Checked per case with that case's password, because TearDown only knows the last one.
        accounttest::ExpectNoPasswordInLog(m_folder.Folder(), accounttest::kAccount, c.password);
    }
}

TEST_F(Pop3Test, QuitLogsOutAndTheDestructorDoesItForAClientStillLoggedIn) {
    {
        CPOP3 client(u"localhost", Sim().Port("pop3"), accounttest::kAccount,
                     accounttest::kPassword);
        // Constructed with the real account, so the two-argument Login needs no SetUser.
        ASSERT_EQ(Login(client, false), 1);
        EXPECT_TRUE(client.IsLoggedIn());
        EXPECT_EQ(client.Quit(), 1);
        EXPECT_FALSE(client.IsLoggedIn());
        // A second Quit on a logged-out client still returns 1 but must send nothing, so the
        // simulator counts one QUIT for this block.
        EXPECT_EQ(client.Quit(), 1);  // not logged in any more: nothing sent
    }
    // Read after the first client's scope ended, so a QUIT from its destructor would also be
    // counted here and break the count of one.
    std::vector<std::string> seen = Commands();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "QUIT"), 1);
    {
        CPOP3 client(u"localhost", Sim().Port("pop3s"), accounttest::kAccount,
                     accounttest::kPassword);
        ASSERT_EQ(Login(client, true), 1);
    }
    seen = Commands();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "QUIT"), 1);
}

TEST_F(Pop3Test, AcceptsLowerCaseOkRepliesInSingleBytesAndAnOverlongGreeting) {
    // "+OK " followed by 12000 'x' bytes gives a greeting far longer than one small read; the
    // login must still accept it.
    const std::string longGreeting = "+OK " + std::string(12000, 'x');
    // Three simulator setups: lower-case "+ok" replies, lower-case replies sent one byte at a
    // time, and the long greeting. Each one is run over both transports.
    const std::string setups[] = {"\"pop3_lower\": true", "\"pop3_lower\": true, \"pop3_chunk\": 1",
                                  "\"pop3_greeting\": \"" + longGreeting + "\""};
    for (const auto& setup : setups) {
        // Only the first 40 characters are traced, so the long greeting does not flood the output.
        SCOPED_TRACE(setup.substr(0, 40));
        ASSERT_TRUE(accounttest::ResetSim(setup));
        EXPECT_EQ(Login(false, accounttest::kAccount, accounttest::kPassword), 1);
        EXPECT_EQ(Login(true, accounttest::kAccount, accounttest::kPassword), 1);
    }
}

TEST_F(Pop3Test, SendsAChinesePasswordInTheAnsiCodePage) {
    // The TLS login with the configured Chinese password must succeed. The plain login with a
    // different mixed password must be refused.
    EXPECT_EQ(Login(true, u"li@quillnet.test", accounttest::kChinesePassword), 1);
    EXPECT_EQ(Login(false, u"li@quillnet.test", u"密码abd"), 0);
    // The Chinese password is checked here by hand, because TearDown only sees the last password
    // tried.
    accounttest::ExpectNoPasswordInLog(m_folder.Folder(), u"li@quillnet.test",
                                       accounttest::kChinesePassword);
}

TEST_F(Pop3Test, AnUnknownHostFailsAtOnce) {
    // The resolver reports failure for any name, so neither login reaches a socket.
    m_link.resolve = [](std::u16string_view, plat::Ipv4Address&) { return false; };
    std::u16string error;
    EXPECT_EQ(Login(false, accounttest::kAccount, accounttest::kPassword, &error), 0);
    EXPECT_EQ(error, kConnectFailed);
    EXPECT_EQ(Login(true, accounttest::kAccount, accounttest::kPassword, &error), 0);
    EXPECT_EQ(error, kConnectFailedCheck);
    // The TLS path logs its resolution failure under this marker.
    EXPECT_NE(Log().find("(**SSL_conncect 1**)"), std::string::npos);
}

TEST_F(Pop3Test, ARefusedTlsConnectionFailsAtOnce) {
    // The constructor gets port 0; the port to connect to is passed to LoginTls.
    CPOP3 client(u"127.0.0.1", 0, accounttest::kAccount, accounttest::kPassword);
    client.SetLink(m_link);
    EXPECT_EQ(client.LoginTls(accounttest::ClosedPort()), 0);
    EXPECT_EQ(client.ErrorText(), kConnectFailedCheck);
    EXPECT_NE(Log().find("(**SSL_conncect 2**)"), std::string::npos);
}

#if QN_SIM_DESKTOP
// The waits between attempts go by the desktop's clock, which the test drives:
// with nothing else to do, the thread's idle time skips to its next timer.
TEST_F(Pop3Test, ARefusedPlainConnectionIsTriedFiveTimesMoreTenSecondsApart) {
    // The clock starts at 0. After the login it must read exactly 50000 ms: five 10000 ms waits
    // between six attempts, with no other time spent.
    plat::SetManualClock(0);
    CPOP3 client(u"127.0.0.1", accounttest::ClosedPort(), accounttest::kAccount,
                 accounttest::kPassword);
    client.SetLink(m_link);
    EXPECT_EQ(client.LoginPlain(), 0);
    EXPECT_EQ(client.ErrorText(), kConnectFailedCheck);
    EXPECT_EQ(plat::ClockNow(), 50000u);
    const std::string log = Log();
    EXPECT_NE(log.find("(**Connect 1**)"), std::string::npos);
    // The log records the address and port of the refused connect.
    EXPECT_NE(log.find(", ip: 127.0.0.1, port: "), std::string::npos);
}

TEST_F(Pop3Test, TheThreadsWindowsAreServedWhileTheLoginWaits) {
    // A timer firing every 1000 ms and one posted WM_USER+1 message are set up on this thread. At
    // least 50 s pass during the login waits, so at least 45 timer messages and the single posted
    // message show that the wait keeps serving the thread's windows.
    plat::SetManualClock(0);
    qntest::ScriptedWindow window;
    window.MakeTop(u"LoginProbe");
    plat::SetTimer(window.Handle(), 7, 1000);
    plat::PostMessage(window.Handle(), plat::WM_USER + 1, 0, 0);
    CPOP3 client(u"127.0.0.1", accounttest::ClosedPort(), accounttest::kAccount,
                 accounttest::kPassword);
    client.SetLink(m_link);
    EXPECT_EQ(client.LoginPlain(), 0);
    EXPECT_GE(plat::ClockNow(), 50000u);
    EXPECT_EQ(plat::CountMessages(window, plat::WM_USER + 1), 1u);
    EXPECT_GE(plat::CountMessages(window, plat::WM_TIMER), 45u);
}

TEST_F(Pop3Test, TheReconnectWaitEndsWhenTheCallerStopsOrTheProgramQuits) {
    plat::SetManualClock(0);
    {
        // A keep-going flag of 0 makes the login give up without waiting, so the clock stays at 0.
        int keepGoing = 0;
        CPOP3 client(u"127.0.0.1", accounttest::ClosedPort(), accounttest::kAccount,
                     accounttest::kPassword);
        client.SetLink(m_link);
        client.SetKeepGoing(&keepGoing);
        EXPECT_EQ(client.LoginPlain(), 0);
        EXPECT_EQ(plat::ClockNow(), 0u);
    }
    {
        // A window that ends the program once 15 s have passed.
        qntest::ScriptedWindow window([](plat::UINT m, plat::WPARAM, plat::LPARAM, plat::LRESULT&) {
            // The timer fires every 5000 ms; at the 15000 ms tick the window posts quit code 3.
            // That falls in the second reconnect wait, so the login must return before 25000 ms.
            if (m == plat::WM_TIMER && plat::ClockNow() >= 15000) plat::PostQuitMessage(3);
            return false;
        });
        window.MakeTop(u"LoginProbe");
        plat::SetTimer(window.Handle(), 1, 5000);
        CPOP3 client(u"127.0.0.1", accounttest::ClosedPort(), accounttest::kAccount,
                     accounttest::kPassword);
        client.SetLink(m_link);
        EXPECT_EQ(client.LoginPlain(), 0);
        EXPECT_LT(plat::ClockNow(), 25000u);
        plat::MSG msg;
        // The login must not consume WM_QUIT: the message is still queued with its exit code 3.
        ASSERT_TRUE(plat::PeekMessage(msg, nullptr, 0, 0, plat::PM_REMOVE));
        EXPECT_EQ(msg.message, plat::WM_QUIT);  // left for the program's own loop
        EXPECT_EQ(msg.wParam, 3u);
    }
}

#endif  // the hand-driven clock

TEST_F(Pop3Test, ASilentServerTimesOut) {
    // Connections wait in the backlog: accepted by the system, never answered.
    plat::Socket listener;
    // Port 0 lets the system choose a free loopback port. The listener never accepts, so
    // connections complete in the backlog and no greeting ever arrives.
    ASSERT_TRUE(listener.ListenLoopback(0));
    const int port = listener.LocalPort();
    {
        CPOP3 client(u"127.0.0.1", port, accounttest::kAccount, accounttest::kPassword);
        client.SetLink(m_link);
        EXPECT_EQ(client.LoginPlain(), 0);
        // The plain login gets the same message as the silent TLS greeting below, and the log
        // carries both the Select and the Connect markers.
        EXPECT_EQ(client.ErrorText(), u"连接服务器超时导致收信中断，请检查网络连接是否正常！");
        EXPECT_NE(Log().find("(**Select 2**)"), std::string::npos);
        EXPECT_NE(Log().find("(**Connect 2**)"), std::string::npos);
    }
    {
        // No TLS handshake ever comes.
        CPOP3 client(u"127.0.0.1", 0, accounttest::kAccount, accounttest::kPassword);
        client.SetLink(m_link);
        EXPECT_EQ(client.LoginTls(port), 0);
        EXPECT_EQ(client.ErrorText(), kConnectFailedCheck);
        EXPECT_NE(Log().find("(**SSL_conncect 3**)"), std::string::npos);
    }
    {
        // A handshake, then silence: the greeting read gives up and says so
        // (it once left the error text empty, and the user saw no reason).
        ASSERT_TRUE(accounttest::ResetSim("\"smtp_silent\": true"));
        // A POP3 TLS login aimed at the simulator's smtps listener, which is set to be silent: the
        // handshake completes, then no greeting arrives.
        CPOP3 client(u"localhost", 0, accounttest::kAccount, accounttest::kPassword);
        client.SetLink(m_link);
        EXPECT_EQ(client.LoginTls(Sim().Port("smtps")), 0);
        EXPECT_EQ(client.ErrorText(), u"连接服务器超时导致收信中断，请检查网络连接是否正常！");
        EXPECT_NE(Log().find("(**Select 1**)"), std::string::npos);
    }
}

TEST_F(Pop3Test, TheServerCertificateIsChecked) {
    // An empty cafile in sysconfig.ini leaves no authority for the simulator's certificate, so the
    // TLS login fails and the log gives a "not trusted" reason.
    plat::WritePrivateProfileString(u"common", u"cafile", u"", m_folder.Join(u"sysconfig.ini"));
    std::u16string error;
    EXPECT_EQ(Login(true, accounttest::kAccount, accounttest::kPassword, &error), 0);
    EXPECT_EQ(error, kConnectFailedCheck);
    const std::string log = Log();
    EXPECT_NE(log.find("(**SSL_conncect 3**)"), std::string::npos);
    EXPECT_NE(log.find("not trusted"), std::string::npos) << log;
    // A name the certificate does not carry fails even with the authority known.
    m_folder.TrustSim();
    CPOP3 client(u"127.0.0.2", 0, accounttest::kAccount, accounttest::kPassword);
    m_link.resolve = [](std::u16string_view, plat::Ipv4Address& a) {
        a = 0x7F000001;
        return true;
    };
    client.SetLink(m_link);
    EXPECT_EQ(client.LoginTls(Sim().Port("pop3s")), 0);
    // Turned off, the check lets any server through.
    plat::WritePrivateProfileString(u"common", u"tlsverify", u"0", m_folder.Join(u"sysconfig.ini"));
    // With tlsverify set to 0 and still no cafile, the ordinary TLS login against localhost
    // succeeds.
    plat::WritePrivateProfileString(u"common", u"cafile", u"", m_folder.Join(u"sysconfig.ini"));
    EXPECT_EQ(Login(true, accounttest::kAccount, accounttest::kPassword), 1);
}

}  // namespace
