// Passwords off the command line: the prompt on a terminal without echo (and
// the echo back afterwards, also after Ctrl-C), the line of standard input,
// the warning for one given as an argument, and no password in the command
// line or environment of quillnet or any process it starts while the prompted
// sign-in runs.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "support/AccountSupport.h"
#include "tools/quillnet/Pty/QuillnetRunner.h"

namespace {

using accounttest::Sim;

// The sim account used throughout. Its password must never show on a screen, in a command line or
// in an environment.
const std::string kAccount = "wang@quillnet.test";
const std::string kPassword = "Secret-42";

// Reads the terminal settings through the master side of the pseudo-terminal. It returns false if
// they cannot be read.
bool EchoOn(int terminal) {
    struct termios t;
    return ::tcgetattr(terminal, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

// The command lines and environments, among the process and its descendants,
// that hold `text`.
std::vector<std::string> ProcessTreeShows(pid_t root, const std::string& text) {
    // Each numeric /proc entry gives a pid. Its parent is read after the last ')' of stat, because
    // the command name inside the parentheses may itself hold blanks or ')'.
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, parent pid
    for (const std::u16string& entry : plat::ListDirectory(u"/proc")) {
        if (entry.empty() || entry[0] < u'0' || entry[0] > u'9') continue;
        std::string stat;
        // Processes that end during the scan have no stat left and are skipped.
        if (!plat::ReadFile(u"/proc/" + entry + u"/stat", stat)) continue;
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        parents.emplace_back(pid_t(std::stoi(plat::Utf16ToUtf8(entry))), pid_t(ppid));
    }
    // A breadth-first walk: every child of a pid already in the tree is appended. Indexing rather
    // than iterators stays valid while push_back grows the vector.
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, ppid] : parents)
            if (ppid == tree[i]) tree.push_back(pid);
    std::vector<std::string> found;
    for (pid_t pid : tree) {
        // cmdline and environ hold NUL-separated strings, so the search is over raw bytes. Files
        // that cannot be read are skipped.
        for (const char16_t* file : {u"/cmdline", u"/environ"}) {
            std::string bytes;
            if (plat::ReadFile(u"/proc/" + plat::Utf8ToUtf16(std::to_string(pid)) + file, bytes) &&
                bytes.find(text) != std::string::npos)
                found.push_back(bytes);
        }
    }
    return found;
}

class PasswordTest : public accounttest::SimTest {
protected:
    // Points the test folder's mail server at the local sim's http port, so sign-ins and server
    // checks go to the sim.
    void SetUp() override {
        SimTest::SetUp();
        UseSimServers();
        m_folder.SetServer(u"MailHost", u"127.0.0.1");
        m_folder.SetServer(u"MailPort", Sim().Port("http"));
    }
    std::string Folder() const { return plat::Utf16ToUtf8(m_folder.Folder().Path()); }
    qntest::QuillnetResult Run(std::vector<std::string> args, const std::string& input = "") {
        // Every run uses the fixture's own folder.
        args.insert(args.begin(), {"--folder", Folder()});
        return qntest::RunQuillnet(args, input);
    }
};

TEST_F(PasswordTest, SigninAsksOnTheTerminalWithoutEchoAndNoProcessShowsThePassword) {
    // The shared book comes late, so that the sign-in is watched while it runs.
    ASSERT_TRUE(accounttest::ResetSim("\"faults\": {\"delay\": 1, \"on\": [\"share\"]}"));
    qntest::PtyQuillnet signin({"--folder", Folder(), "signin", kAccount, "--remember"});
    ASSERT_TRUE(signin.Started());
    ASSERT_TRUE(signin.WaitFor("Password for " + kAccount + ": ")) << signin.Screen();
    EXPECT_FALSE(EchoOn(signin.Master()));
    // Only the screen after the prompt is checked later, so an echoed password would be caught
    // there.
    const size_t prompted = signin.Screen().size();
    signin.Type(kPassword + "\n");

    int looks = 0;
    // ReadSome(20) also returns true after 20 quiet milliseconds while the program lives. The
    // process tree is therefore checked about every 20 ms until the program ends.
    while (signin.ReadSome(20)) {
        EXPECT_EQ(ProcessTreeShows(signin.Pid(), kPassword), std::vector<std::string>{});
        ++looks;
    }
    EXPECT_GT(looks, 0);
    EXPECT_EQ(signin.Wait(), 0) << signin.Screen();
    const std::string after = signin.Screen().substr(prompted);
    EXPECT_EQ(after.find(kPassword), std::string::npos) << after;
    EXPECT_NE(after.find("signed in as " + kAccount), std::string::npos) << after;
    // Echo must be back on once the sign-in is done.
    EXPECT_TRUE(EchoOn(signin.Master()));
    EXPECT_EQ(signin.Screen().find("warning"), std::string::npos);

    // The prompted password was the one saved.
    const qntest::QuillnetResult logins = Run({"logins"});
    // The remembered login shows yes, so the typed password was kept.
    EXPECT_NE(logins.out.find(kAccount + "  记住密码:是"), std::string::npos) << logins.out;
}

// The same watch sees a password given as an argument.
TEST_F(PasswordTest, TheWatchSeesAPasswordGivenAsAnArgument) {
    ASSERT_TRUE(accounttest::ResetSim("\"faults\": {\"delay\": 1, \"on\": [\"share\"]}"));
    qntest::PtyQuillnet signin({"--folder", Folder(), "signin", kAccount, kPassword});
    ASSERT_TRUE(signin.Started());
    int seen = 0;
    while (signin.ReadSome(20)) seen += ProcessTreeShows(signin.Pid(), kPassword).empty() ? 0 : 1;
    EXPECT_EQ(signin.Wait(), 0) << signin.Screen();
    EXPECT_GT(seen, 0);
    EXPECT_NE(signin.Screen().find("quillnet signin: warning: a password on the command line"),
              std::string::npos);
}

TEST_F(PasswordTest, CtrlCAtThePromptLeavesTheEchoOn) {
    qntest::PtyQuillnet signin({"--folder", Folder(), "signin", kAccount});
    ASSERT_TRUE(signin.WaitFor("Password for " + kAccount + ": "));
    EXPECT_FALSE(EchoOn(signin.Master()));
    // Ctrl-C after part of the password. The program must end by SIGINT, and the echo must still
    // be on afterwards.
    signin.Type("Sec\x03");
    EXPECT_EQ(signin.Finish(), -1);
    EXPECT_EQ(signin.TermSignal(), SIGINT);
    EXPECT_TRUE(EchoOn(signin.Master()));
}

TEST_F(PasswordTest, CheckServerOnATerminalLogsInOrSkipsTheLoginOnEnter) {
    const struct {
        std::string typed;
        bool login;
    } answers[] = {{kPassword + "\n", true}, {"\n", false}};
    for (const auto& answer : answers) {
        qntest::PtyQuillnet check({"--folder", Folder(), "check-server", kAccount});
        // Each answer gets a fresh run. A typed password must log in and show the pop3 lines;
        // Enter alone must skip the login, yet the check still ends ok.
        ASSERT_TRUE(check.WaitFor("Password for " + kAccount + " (Enter alone skips the login): "))
            << check.Screen();
        check.Type(answer.typed);
        EXPECT_EQ(check.Finish(), 0) << check.Screen();
        EXPECT_EQ(check.Screen().find(kPassword), std::string::npos);
        EXPECT_EQ(check.Screen().find("  result: logged in and out") != std::string::npos,
                  answer.login)
            << check.Screen();
        EXPECT_EQ(check.Screen().find("pop3:") != std::string::npos, answer.login);
        EXPECT_NE(check.Screen().find("check-server: ok"), std::string::npos);
    }
}

TEST_F(PasswordTest, StandardInputGivesThePasswordAndAnArgumentAWarning) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        const char* out;  // a line the output must hold
        const char* err;  // the start of standard error
    } cases[] = {
        {{"check-server", kAccount, "--password-stdin"},
         kPassword + "\n",
         0,
         "  result: logged in and out",
         ""},
        // A Windows line end, and no line end at all.
        {{"check-server", "--password-stdin", kAccount},
         kPassword + "\r\nrest\n",
         0,
         "  result: logged in and out",
         ""},
        {{"check-server", kAccount, "--password-stdin"},
         kPassword,
         0,
         "  result: logged in and out",
         ""},
        // UTF-8 in, GBK to the server.
        {{"check-server", "li@quillnet.test", "--password-stdin"},
         "密码abc\n",
         0,
         "  result: logged in and out",
         ""},
        {{"check-server", kAccount, "--password-stdin"}, "wrong\n", 1, "  result: refused", ""},
        {{"check-server", kAccount, "--password-stdin"},
         "",
         1,
         "",
         "quillnet check-server: no password on standard input\n"},
        {{"check-server", kAccount, "--password-stdin"},
         "\n",
         1,
         "",
         "quillnet check-server: no password on standard input\n"},
        {{"check-server", kAccount, kPassword},
         "",
         0,
         "  result: logged in and out",
         "quillnet check-server: warning: a password on the command line is visible to other "
         "users of this machine in the process list and stays in the shell's history; leave it "
         "out to be asked for it, or use --password-stdin\n"},
        // Without a terminal and without the option: the server only.
        {{"check-server", kAccount}, kPassword + "\n", 0, "check-server: ok", ""},
        {{"signin", kAccount, "--password-stdin"},
         "",
         1,
         "",
         "quillnet signin: no password on standard input\n"},
        {{"signin", kAccount, "--password-stdin"},
         "wrong\n",
         1,
         "登录失败，请检查帐号和密码是否正确！",
         ""},
    };
    // Standard error must match exactly. An empty expected output line is found in any output, so
    // such cases check only the exit code and standard error.
    for (const auto& c : cases) {
        const qntest::QuillnetResult run = Run(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.input << "\n" << run.out;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.input << "\n" << run.out;
        EXPECT_EQ(run.err, c.err) << c.input;
    }
    // Without a terminal and without --password-stdin, standard input is not taken as a password,
    // so no pop3 login lines appear.
    EXPECT_EQ(Run({"check-server", kAccount}, kPassword + "\n").out.find("pop3:"),
              std::string::npos);
}

}  // namespace
