// The headless front end's md5, pcode and json commands, run as a user runs
// them: the installed quillnet program with its output captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ProcessPipe.h"
#include "platform/Text.h"
#include "support/SyncTestSupport.h"
#include "support/TestFolder.h"
#include "tools/quillnet/Pty/QuillnetRunner.h"
#include "tools/quillnet/Pty/SignedInBook.h"

namespace {

// Result of one quillnet run; `output` holds both streams merged, so tests compare the exact text
// a user would see on the terminal.
struct CommandRun {
    int exitCode;
    std::string output;  // standard output and standard error
};

// Runs the built quillnet from QN_PROGRAM_DIR with `args`. It reads the pipe to its end before
// waiting for the exit code. A failed start is only recorded as a test failure; the function still
// goes on to read and wait.
CommandRun Quillnet(const std::vector<std::string>& args) {
    std::vector<std::u16string> argv{
        plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"quillnet")};
    for (const auto& a : args) argv.push_back(plat::Utf8ToUtf16(a));
    plat::ProcessPipe pipe;
    EXPECT_TRUE(pipe.Start(argv)) << "quillnet not built in " << QN_PROGRAM_DIR;
    std::string output;
    char buffer[4096];
    // Read returns the byte count, or zero or less once the output ends, which stops the loop.
    for (int64_t n; (n = pipe.Read(buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
    return {pipe.Wait(), output};
}

// Reference digests computed independently of our MD5.
TEST(QuillnetCommands, Md5AndPcode) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
    } cases[] = {
        {{"md5", "abc"}, 0, "900150983cd24fb0d6963f7d28e17f72\n"},
        {{"md5", ""}, 0, "d41d8cd98f00b204e9800998ecf8427e\n"},
        {{"md5", "中"}, 0, "aed1dfbc31703955e64806b799b67645\n"},
        {{"md5"}, 2, "usage: quillnet md5 TEXT\n"},
        {{"pcode"}, 2, "usage: quillnet pcode ACCOUNT [PASSWORD] [--password-stdin]\n"},
    };
    // Each case starts its own process. Expected texts include the trailing newline, and a missing
    // argument prints a usage line with exit code 2.
    for (const auto& c : cases) {
        CommandRun run = Quillnet(c.args);
        EXPECT_EQ(c.exitCode, run.exitCode) << c.args[0];
        EXPECT_EQ(c.output, run.output) << c.args[0];
    }
}

// The password from standard input, and as an argument with a warning.
TEST(QuillnetCommands, PcodeTakesThePasswordWithoutTheCommandLine) {
    // The trailing newline ends the line read from standard input and is not part of the password:
    // "pw\n" here gives the same code as the argument "pw" below.
    const qntest::QuillnetResult piped =
        qntest::RunQuillnet({"pcode", "a@b.c", "--password-stdin"}, "pw\n");
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.out, "8a67a841032c80d213759a8efb8dc8f0\n");
    // Taking the password from standard input prints no warning at all.
    EXPECT_EQ(piped.err, "");

    const qntest::QuillnetResult argument = qntest::RunQuillnet({"pcode", "a@b.c", "pw"});
    EXPECT_EQ(argument.exitCode, 0);
    EXPECT_EQ(argument.out, piped.out);
    // The warning goes only to standard error; standard output is the same code as from the piped
    // password.
    EXPECT_NE(argument.err.find("quillnet pcode: warning: a password on the command line is "
                                "visible to other users of this machine"),
              std::string::npos)
        << argument.err;
}

TEST(QuillnetCommands, JsonPrintsEveryNodeAsTheReaderSeesIt) {
    qntest::TestFolder folder(false);
    std::u16string reply = folder.Join(u"reply.json");
    // The reply carries an escaped quote, an escaped newline, a key inside an array, a bare `tru`,
    // an empty key and a lone surrogate escape, so the listing shows how the reader takes each of
    // them.
    ASSERT_TRUE(
        plat::WriteFile(reply,
                        "{\"ret\":0,\"msg\":\"成\\\"功\",\"data\":{\"groups\":[{\"group_id\":5,"
                        "\"name\":\"A\\nB\"}],\"addresses\":[],\"x\":[1,2,\"a\":3],"
                        "\"\":tru,\"s\":\"\\ud83d!\"}}"));
    CommandRun run = Quillnet({"json", plat::Utf16ToUtf8(reply)});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(
        "object\n"
        "  number \"ret\": 0\n"
        "  string \"msg\": \"成\\\"功\"\n"
        "  object \"data\"\n"
        "    array \"groups\"\n"
        "      object\n"
        "        number \"group_id\": 5\n"
        "        string \"name\": \"A\\nB\"\n"
        "    array \"addresses\"\n"
        "    null \"x\": null\n"
        "      number: 1\n"
        "      number: 2\n"
        "    null \"\": null\n"
        "    string \"s\": \"\\ud83d!\"\n",
        run.output);
}

TEST(QuillnetCommands, JsonFailures) {
    qntest::TestFolder folder(false);
    std::u16string bom = folder.Join(u"bom.json");
    // A byte-order mark before the object is enough for the file to be refused with exit code 1.
    ASSERT_TRUE(plat::WriteFile(bom, "\xEF\xBB\xBF{\"ret\":0}"));
    std::string bomPath = plat::Utf16ToUtf8(bom);

    CommandRun refused = Quillnet({"json", bomPath});
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ("quillnet json: " + bomPath + " is refused: not one JSON object or array\n",
              refused.output);

    // The path is never written, so the read fails and the message names the path.
    std::string missing = plat::Utf16ToUtf8(folder.Join(u"missing.json"));
    CommandRun unreadable = Quillnet({"json", missing});
    EXPECT_EQ(1, unreadable.exitCode);
    EXPECT_EQ("quillnet json: cannot read " + missing + "\n", unreadable.output);

    // No path at all is a usage error, exit code 2, unlike the two failures above.
    EXPECT_EQ(2, Quillnet({"json"}).exitCode);
}

// A chain of groups 200,000 deep prints without exhausting the stack, and
// its indentation stops growing.
TEST(QuillnetCommands, GroupsPrintsADeepChain) {
    qntest::TestFolder folder;
    const std::u16string db = synctest::MakeAccountDb(folder, u"deep@corp.cn");
    // Rows n = 2 to 200001 each take parent n-1 and depth n-1; for example, n = 2 hangs under 1 at
    // depth 1, and n = 200001 under 200000 at depth 200000. Row 1, "top", is added last as the
    // root.
    synctest::ExecSql(db,
                      "WITH RECURSIVE chain(n) AS (SELECT 2 UNION ALL SELECT n+1 FROM chain "
                      "WHERE n < 200001) INSERT INTO contact_group_share(id,parent_id,name,type,"
                      "depth) SELECT n, n-1, 'g'||n, 4, n-1 FROM chain;"
                      "INSERT INTO contact_group_share VALUES(1,0,'top',4,0);");
    const CommandRun run =
        Quillnet({"--folder", plat::Utf16ToUtf8(folder.Path()), "groups", "deep@corp.cn"});
    EXPECT_EQ(run.exitCode, 0);
    // Each group is printed as its name, two spaces and its id in brackets; finding the last row
    // shows the whole chain was walked.
    EXPECT_NE(run.output.find("g200001  [200001]"), std::string::npos);
    // The bound is about 24 million bytes. Indentation growing by even one byte per level would
    // add about 2×10^10 bytes over 200,000 lines.
    EXPECT_LT(run.output.size(), size_t(200001) * 120) << "the indentation grew with the depth";
    // The JSON form, whose objects are flat, too.
    const qntest::QuillnetResult json = qntest::RunQuillnet(
        {"--folder", plat::Utf16ToUtf8(folder.Path()), "groups", "deep@corp.cn", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err.substr(0, 500);
    // The JSON level of g200001 is its depth column, 200000. Its fields keep a fixed six-space
    // indent however deep the group lies.
    EXPECT_NE(
        json.out.find("\"name\": \"g200001\",\n      \"shared\": true,\n      \"level\": 200000,"),
        std::string::npos);
}

// quillnet --folder FOLDER with a command and its arguments.
qntest::QuillnetResult RunIn(const std::string& folder, const std::vector<std::string>& command) {
    std::vector<std::string> args{"--folder", folder};
    args.insert(args.end(), command.begin(), command.end());
    return qntest::RunQuillnet(args);
}

// An account name is a folder name: one that leads out of "account" reads
// nothing there, whatever the command.
TEST(QuillnetCommands, AnAccountNameThatIsAPathIsRefusedByEveryCommand) {
    qntest::TestFolder folder;
    // The name leads out of the account folder, so the book lands at folder/elsewhere/Address.db,
    // as the next line checks.
    const std::u16string db = synctest::MakeAccountDb(folder, u"../elsewhere");
    ASSERT_TRUE(plat::FileExists(folder.Join(u"elsewhere/Address.db")));
    synctest::ExecSql(db,
                      "INSERT INTO contact_group_share(id,parent_id,name,type,depth) "
                      "VALUES(1,0,'outside',4,0);"
                      "INSERT INTO contact_share(id,cg_id,name,email) "
                      "VALUES(1,1,'Outsider','out@corp.cn');");
    const std::string f = plat::Utf16ToUtf8(folder.Path());
    // Every reading command with the path-like name, and last a name with no slash that is
    // expected to be refused the same way.
    const std::vector<std::string> kCommands[] = {
        {"groups", "../elsewhere"},
        {"list", "../elsewhere", "1", "--shared"},
        {"letter", "../elsewhere", "1", "all", "--shared"},
        {"search", "../elsewhere", "Out"},
        {"export", "../elsewhere", "--format", "csv"},
        {"export", "../elsewhere", "--format", "vcard"},
        {"groups", "CON.x@corp.cn"},
    };
    for (const auto& command : kCommands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const qntest::QuillnetResult run = RunIn(f, command);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(run.out.find("out"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("is not an account name"), std::string::npos) << run.err;
    }
}

// Names come from servers and other users: on the terminal their control
// characters show as escapes, so that they can neither act on the terminal
// nor forge a line of the program's own.
TEST(QuillnetCommands, ControlCharactersOfNamesArePrintedAsEscapes) {
    qntest::TestFolder folder;
    const std::u16string db = synctest::MakeAccountDb(folder, u"wang@corp.cn");
    // The names hold ESC, BEL, CR LF, backspace and char(8238), the U+202E direction override that
    // the checks below look for.
    synctest::ExecSql(db,
                      "INSERT INTO contact_group_share(id,parent_id,name,type,depth) "
                      "VALUES(1,0,'Sales'||char(27)||']0;owned'||char(7),4,0);"
                      "INSERT INTO contact_share(id,cg_id,name,email) VALUES"
                      "(1,1,'E'||char(27)||'c'||char(13)||char(10)||'root#',"
                      "'evil@corp.cn'||char(8)),"
                      "(2,1,'Evil2'||char(8238)||'moc.proc','e2@corp.cn');");
    const std::string f = plat::Utf16ToUtf8(folder.Path());
    const std::vector<std::string> kCommands[] = {
        {"groups", "wang@corp.cn"},
        {"list", "wang@corp.cn", "1", "--shared"},
        {"letter", "wang@corp.cn", "1", "E", "--shared"},
        {"search", "wang@corp.cn", "E", "--group", "1", "--shared"},
    };
    for (const auto& command : kCommands) {
        SCOPED_TRACE(command[0]);
        const qntest::QuillnetResult run = RunIn(f, command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Bytes of UTF-8 characters are 0x80 or above as unsigned char, so only control bytes
        // other than the newline fail this check.
        for (char c : run.out)
            EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << "control " << int(c) << " in\n"
                                                               << run.out;
        // The CR LF in the contact's name must not start a printed line that reads "root#".
        EXPECT_EQ(run.out.find("\nroot#"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("\u202e"), std::string::npos) << "a direction override printed raw";
        // groups prints only group names, so only the group's escapes can be checked there; the
        // other commands print the contacts.
        if (command[0] == "groups") {
            EXPECT_NE(run.out.find("Sales\\x1b]0;owned\\x07"), std::string::npos) << run.out;
        } else {
            EXPECT_NE(run.out.find("E\\x1bc\\r\\nroot#"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("evil@corp.cn\\x08"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("Evil2\\u202emoc.proc"), std::string::npos) << run.out;
        }
    }
}

// A book of its own, for replies shaped by the test.
qntest::SignedInBook& SmallBook() {
    static const std::string account = "small@quillnet.test";
    // Static, so the books are generated, mailsim is started and the account signs in only once
    // per test program, on the first call. "BOOKS" in the options becomes the generated folder.
    static qntest::SignedInBook book(
        account, "pw",
        {"python3", std::string(QN_SOURCE_DIR) + "/tests/tools/quillnet/make_export_book.py",
         "--contacts", "2"},
        {"--account", account + "=pw", "--shared", "BOOKS/shared.json", "--private-for",
         account + "=BOOKS/private.json"});
    return book;
}

TEST(QuillnetCommands, ASyncPrintsTheServersWordsEscapedAndTellsOfRowsLeftOut) {
    qntest::SignedInBook& book = SmallBook();
    ASSERT_EQ(book.Error(), "");
    // A fault that answers requests for "personal" with ret 9 and a message carrying terminal
    // controls.
    ASSERT_TRUE(book.Sim().SetFaults(
        R"({"ret": 9, "msg": "\u001b[2J\r\nsigned in as root\u0007", "on": ["personal"]})"));
    qntest::QuillnetResult run = book.Run({"sync", book.Account()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\nsigned in as root"), std::string::npos) << run.out;
    // The server's message is printed with each control as an escape: ESC as \x1b, CR LF as \r\n,
    // BEL as \x07.
    EXPECT_NE(run.out.find("\\x1b[2J\\r\\nsigned in as root\\x07"), std::string::npos) << run.out;

    // A private book with a group id twice and a contact of no group.
    ASSERT_TRUE(book.Sim().SetFaults(
        R"({"body": "{\"ret\":0,\"data\":{\"groups\":[{\"group_id\":5,\"name\":\"A\"},)"
        R"({\"group_id\":5,\"name\":\"B\"}],\"addresses\":[{\"name\":\"x\",)"
        R"(\"groupIds\":[9]}]}}", "on": ["personal"]})"));
    run = book.Run({"sync", book.Account()});
    // The faults are cleared straight after the run, so later users of the shared static book get
    // normal replies.
    ASSERT_TRUE(book.Sim().SetFaults("{}"));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // 2 records: the second group with id 5 and the contact of group 9, reported as not saved or
    // in no group.
    EXPECT_NE(run.out.find("通讯录中有 2 条记录未能保存或不属于任何分组"), std::string::npos)
        << run.out;
}

}  // namespace
