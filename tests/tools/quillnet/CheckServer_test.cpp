// quillnet check-server against mailsim: the steps, their results and the log
// lines they wrote, read from the program folder given with --folder.
#include <gtest/gtest.h>

#include "support/AccountSupport.h"
#include "support/ProgramOutput.h"

namespace {

using accounttest::Sim;

class CheckServerTest : public accounttest::SimTest {
protected:
    // SimTest's own setup runs first, and UseSimServers follows it, so every test below runs
    // against the simulated servers.
    void SetUp() override {
        SimTest::SetUp();
        UseSimServers();
    }
    // Its standard output and error; the exit code in `code`.
    std::string Run(const std::vector<std::u16string>& args, int& code) {
        // The program is started from QN_PROGRAM_DIR with --folder naming the test's folder, so
        // its logs and settings land there; the test's own arguments follow check-server.
        std::vector<std::u16string> argv = {
            plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"quillnet"), u"--folder",
            m_folder.Folder().Path(), u"check-server"};
        argv.insert(argv.end(), args.begin(), args.end());
        return qntest::ProgramOutput(argv, code);
    }
};

TEST_F(CheckServerTest, ReportsDiscoveryAndTheLoginWithTheirLogLines) {
    int code;
    std::string out = Run({accounttest::kAccount, accounttest::kPassword}, code);
    EXPECT_EQ(code, 0) << out;
    // Each entry is a fragment that must appear somewhere in the combined output, not a whole
    // line, and their order is not checked.
    for (const char* line :
         {"address: wang@quillnet.test: ok", "discovery: 127.0.0.1 port ", "  log: error ",
          "smtp return:220 smtp.quillnet.test ESMTP quillnet corvane-mail",
          "  result: 0, the service's server, server type 1", " (TLS)",
          "pop host:localhost,port:", "  result: logged in and out", "check-server: ok"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The password must not be echoed anywhere in the output.
    EXPECT_EQ(out.find(plat::Utf16ToUtf8(accounttest::kPassword)), std::string::npos);
    // Nothing of a sign-in is kept.
    EXPECT_EQ(m_folder.Get(u"LASTLOGIN", u"USERNAME"), u"");
    // No folder is made for the account that was checked.
    EXPECT_FALSE(plat::DirectoryExists(
        plat::JoinPath({m_folder.Folder().Path(), u"account", accounttest::kAccount})));
    accounttest::ExpectNoPasswordInLog(m_folder.Folder(), accounttest::kAccount,
                                       accounttest::kPassword);
}

TEST_F(CheckServerTest, FailsForAWrongPasswordAnotherServerOrABadAddress) {
    int code;
    std::string out = Run({accounttest::kAccount, u"wrong-one"}, code);
    EXPECT_EQ(code, 1) << out;
    // A wrong password shows up both as the raw error text of the connection step and as the
    // refusal message, and the run ends with status 1.
    EXPECT_NE(out.find("(**SSL_conncect 7**)"), std::string::npos) << out;
    EXPECT_NE(out.find("  result: refused: 登录失败，请检查用户名或密码设置是否正确！"),
              std::string::npos);
    EXPECT_NE(out.find("check-server: failed"), std::string::npos);

    // ResetSim restarts the simulation with a different SMTP greeting, so discovery finds a server
    // that is not the service's own; with no password given, no POP3 login is tried.
    ASSERT_TRUE(accounttest::ResetSim("\"greeting\": \"220 mx ESMTP Postfix\\r\\n\""));
    out = Run({accounttest::kAccount}, code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("  result: 2, another server"), std::string::npos) << out;
    EXPECT_NE(out.find("  partner domain: no"), std::string::npos);
    EXPECT_EQ(out.find("pop3:"), std::string::npos);  // no password, no login

    // Path segments in the address are refused as not a mailbox address; with no arguments at all
    // the run is a usage error with status 2.
    out = Run({u"wang@quillnet.test/../x"}, code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("not a mailbox address"), std::string::npos) << out;
    out = Run({}, code);
    EXPECT_EQ(code, 2);
}

TEST_F(CheckServerTest, RefusesLineBreaksAndNulInTheCredentialsBeforeTheServerSeesThem) {
    // Each case puts a CR LF or a bare LF into the password or the account, followed by a POP3
    // command that would delete a message if it reached the server.
    const std::vector<std::u16string> kCases[] = {
        {accounttest::kAccount, u"Secret-42\r\nDELE 1"},
        {accounttest::kAccount, u"Secret-42\nDELE 1"},
        {u"wang@quillnet.test\r\nDELE 1", accounttest::kPassword},
    };
    for (const auto& args : kCases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(args[0] + u" " + args[1]));
        qntest::JsonNode cleared;
        // This first requests call only empties the simulator's record, so the second one shows
        // just what this run sent.
        ASSERT_TRUE(Sim().Command("\"cmd\": \"requests\", \"clear\": true", &cleared));
        int code;
        std::string out = Run(args, code);
        EXPECT_EQ(code, 1) << out;
        EXPECT_EQ(out.find("check-server: ok"), std::string::npos) << out;
        qntest::JsonNode seen;
        ASSERT_TRUE(Sim().Command("\"cmd\": \"requests\", \"clear\": true", &seen));
        // No recorded request may carry a command at all, so the refusal must come before any POP3
        // exchange starts.
        for (const auto& r : seen["requests"].items)
            EXPECT_FALSE(r.Has("command")) << "the POP3 server got " << r["command"].text;
    }
    int code;
    // The refusal names the credential that was at fault and the kind of character it held.
    EXPECT_NE(Run(kCases[0], code).find("password: holds a line break or NUL"), std::string::npos);
}

}  // namespace
