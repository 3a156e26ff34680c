// quillnet's help, version and exit statuses: every command has its help in
// the three ways to ask for it, describing each argument and option of its
// usage line; usage errors go to standard error with exit status 2, failed work
// exits with 1.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "support/TestFolder.h"
#include "tools/quillnet/Pty/QuillnetRunner.h"

namespace {

using qntest::RunQuillnet;

// Splits the text at newlines; a trailing newline adds no empty last line, and a CR before a
// newline stays in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The usage lines the bare program lists, by command name.
std::vector<std::pair<std::string, std::string>> ListedCommands() {
    // The bare program is a usage error: exit status 2, nothing on standard output, and its list
    // of commands on standard error.
    const qntest::QuillnetResult bare = RunQuillnet({});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.out, "");
    std::vector<std::pair<std::string, std::string>> commands;
    for (const std::string& line : Lines(bare.err)) {
        // Only lines indented by two blanks are usage lines, and the command name is the text up
        // to the first blank after the indent.
        if (line.rfind("  ", 0) != 0) continue;
        const std::string usage = line.substr(2);
        commands.emplace_back(usage.substr(0, usage.find(' ')), usage);
    }
    return commands;
}

// The arguments and options a usage line names: "--mode" for "[--mode 0|1|2]",
// "TEXT..." and "LETTER|other|all" as they stand; an option's value is the
// option's.
std::vector<std::string> UsageItems(const std::string& usage) {
    std::vector<std::string> items;
    std::istringstream words(usage);
    std::string word, previous;
    words >> word;  // the command
    while (words >> word) {
        // Square brackets are dropped, so [--mode becomes --mode and 0|1|2] becomes 0|1|2.
        std::string bare = std::regex_replace(word, std::regex("[\\[\\]]"), "");
        // A word right after an option is that option's value unless it opens a new bracket. So in
        // [--mode 0|1|2] the 0|1|2 is skipped, while in [--a] [--b] the --b is kept.
        const bool value = previous.rfind("--", 0) == 0 && word.front() != '[';
        previous = bare;
        // An empty word, left from a lone bracket, or a value is not an item of its own, though it
        // still becomes the previous word.
        if (bare.empty() || value) continue;
        std::istringstream alternatives(bare);
        // Options written as alternatives, such as --shared|--private, each count on their own;
        // any other word, such as TEXT... or LETTER|other|all, is kept whole.
        if (bare.rfind("--", 0) == 0)
            for (std::string alt; std::getline(alternatives, alt, '|');) items.push_back(alt);
        else
            items.push_back(bare);
    }
    return items;
}

TEST(QuillnetHelp, ProgramHelpListsEveryCommandWithASentence) {
    const auto commands = ListedCommands();
    // At least 15 commands must be listed, so a broken listing cannot pass by listing none.
    ASSERT_GE(commands.size(), 15u);
    for (const char* ask : {"--help", "-h", "help"}) {
        const qntest::QuillnetResult help = RunQuillnet({ask});
        EXPECT_EQ(help.exitCode, 0) << ask;
        EXPECT_EQ(help.err, "") << ask;
        // All three ways of asking give the program's help on standard output, starting with its
        // usage line.
        EXPECT_EQ(help.out.rfind("usage: quillnet [--folder DIR] COMMAND ARGS...\n", 0), 0u);
        // Each global option needs a line of its own: two blanks, the option, blanks, then a
        // sentence that starts in lowercase and ends with a full stop.
        for (const char* option : {"--folder DIR", "-h, --help", "--version"})
            EXPECT_TRUE(std::regex_search(
                help.out, std::regex(std::string("\n  ") + option + " +[a-z].+\\.\n")))
                << option;
        // Every listed command needs a line in the program's help with a sentence that starts in
        // uppercase and ends in a full stop or a closing parenthesis.
        for (const auto& [name, usage] : commands)
            EXPECT_TRUE(std::regex_search(help.out, std::regex("\n  " + name + " +[A-Z].+[.)]\n")))
                << name << " has no sentence in\n"
                << help.out;
    }
}

TEST(QuillnetHelp, EveryCommandDescribesEachArgumentAndOption) {
    for (const auto& [name, usage] : ListedCommands()) {
        // help NAME gives the reference text that the other ways of asking are compared with.
        const qntest::QuillnetResult help = RunQuillnet({"help", name});
        EXPECT_EQ(help.exitCode, 0) << name;
        EXPECT_EQ(help.err, "") << name;
        const std::vector<std::string> lines = Lines(help.out);
        // A command's help has at least its usage line, a blank line and a first sentence.
        ASSERT_GE(lines.size(), 3u) << help.out;
        EXPECT_EQ(lines[0], "usage: quillnet " + usage);
        EXPECT_TRUE(lines[1].empty());
        EXPECT_TRUE(std::regex_match(lines[2], std::regex("[A-Z].*\\.")))
            << name << ": " << lines[2];
        // An item counts as described when some line starts with two blanks, the item and a blank.
        for (const std::string& item : UsageItems(usage)) {
            bool described = false;
            for (const std::string& line : lines)
                described = described || line.rfind("  " + item + " ", 0) == 0;
            EXPECT_TRUE(described) << name << ": " << item << " is not described in\n" << help.out;
        }
        // The same text whichever way it is asked for, even among other words.
        for (const std::vector<std::string>& ask :
             {std::vector<std::string>{name, "--help"}, {name, "-h"}, {name, "x", "--help"}}) {
            const qntest::QuillnetResult again = RunQuillnet(ask);
            EXPECT_EQ(again.exitCode, 0) << name;
            EXPECT_EQ(again.out, help.out) << name;
        }
    }
}

TEST(QuillnetHelp, UsageErrorsExitWithTwoOnStandardErrorAndFailuresWithOne) {
    qntest::TestFolder folder(false);
    const std::string dir = plat::Utf16ToUtf8(folder.Path());
    // The cases up to check-server are usage errors. The later ones run and fail; is-address
    // answers no on standard output, and its standard error is empty.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* err;  // a pattern the standard error must hold
    } cases[] = {
        {{}, 2, "^usage: quillnet "},
        {{"frobnicate"}, 2, "^quillnet: unknown command 'frobnicate'\nusage: "},
        {{"--frobnicate"}, 2, "^quillnet: unknown option '--frobnicate'\n"},
        {{"help", "frobnicate"}, 2, "^quillnet help: unknown command 'frobnicate'\n$"},
        {{"help", "md5", "pcode"}, 2, "^usage: quillnet help \\[COMMAND\\]\n$"},
        {{"--folder"}, 2, "^quillnet: --folder needs a folder\n"},
        {{"md5"}, 2, "^usage: quillnet md5 TEXT\n$"},
        {{"groups"}, 2, "^usage: quillnet groups "},
        {{"logins", "--xml"}, 2, "^usage: quillnet logins "},
        {{"list", "a@b.c", "1", "--jsonx"}, 2, "^usage: quillnet list "},
        {{"export", "a@b.c"}, 2, "^quillnet export: --format is missing\nusage: "},
        {{"export", "a@b.c", "--format", "pdf"}, 2, "unknown format pdf: vcard or csv"},
        {{"export", "a@b.c", "--format"}, 2, "--format needs a value"},
        {{"export", "a@b.c", "--shared", "--private", "--format", "csv"}, 2, "exclude each other"},
        {{"export", "a@b.c", "--format", "csv", "--zip"}, 2, "unknown option --zip"},
        {{"signin", "a@b.c"}, 2, "no password: run it on a terminal"},
        {{"signin", "a@b.c", "pw", "--password-stdin"}, 2, "not both"},
        {{"check-server"}, 2, "^usage: quillnet check-server "},
        // The work failed: exit status 1.
        {{"is-address", "nobody"}, 1, "^$"},
        {{"json", dir + "/missing.json"}, 1, "^quillnet json: cannot read "},
        {{"--folder", dir, "list", "nobody@quillnet.test", "1"}, 1, "has no address book here"},
        {{"--folder", dir, "export", "nobody@quillnet.test", "--format", "csv"},
         1,
         "has no address book here"},
        {{"--folder", dir, "sync", "nobody@quillnet.test"}, 1, "no saved login"},
    };
    // std::regex searches without multiline mode, so ^ and $ anchor at the ends of the whole
    // standard error, and ^$ demands that it be empty.
    for (const Case& c : cases) {
        const qntest::QuillnetResult run = RunQuillnet(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.err;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << shown << "\n" << run.err;
        // Only is-address with status 1 prints anything, namely no; every other case leaves
        // standard output empty.
        EXPECT_EQ(run.out, c.exitCode == 1 && c.args[0] == "is-address" ? "no\n" : "") << shown;
    }
}

// The version of the program comes from version.txt beside it, whatever
// --folder names; a copy of the program shows what is beside the copy.
TEST(QuillnetHelp, VersionComesFromVersionTxtBesideTheProgram) {
    qntest::TestFolder folder(false);
    const std::u16string copy = folder.Join(u"quillnet");
    // The program is copied into a fresh folder with no version.txt beside it, and chmod gives the
    // copy mode 0755 so that it can be run.
    ASSERT_TRUE(plat::CopyFile(plat::Utf8ToUtf16(qntest::QuillnetProgram()), copy, false));
    ASSERT_EQ(0, ::chmod(plat::NativePath(copy).c_str(), 0755));
    const std::string program = plat::NativePath(copy);

    // With no version.txt beside the copy, --version fails with status 1 and names the path it
    // looked for.
    qntest::QuillnetResult missing = RunQuillnet({"--version"}, "", program);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "quillnet: cannot read the version: " +
                               plat::Utf16ToUtf8(folder.Join(u"version.txt")) + " is missing\n");

    // Only the first line of version.txt counts, up to its CR LF, and pointing --folder elsewhere
    // does not change where the file is read from.
    ASSERT_TRUE(plat::WriteFile(folder.Join(u"version.txt"), "2.0.1.7\r\nbuilt today\r\n"));
    qntest::TestFolder elsewhere(false);
    const qntest::QuillnetResult version =
        RunQuillnet({"--folder", plat::Utf16ToUtf8(elsewhere.Path()), "--version"}, "", program);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "quillnet 2.0.1.7\n");
    EXPECT_EQ(version.err, "");

    // A first line that holds only a blank counts as no version: status 1.
    ASSERT_TRUE(plat::WriteFile(folder.Join(u"version.txt"), " \r\n"));
    EXPECT_EQ(RunQuillnet({"--version"}, "", program).exitCode, 1);

    // The build's own.
    std::string built;
    // The build's own version.txt is checked only if it exists; the expected text is its first
    // line, cut at the first CR or LF.
    if (plat::ReadFile(plat::Utf8ToUtf16(std::string(QN_PROGRAM_DIR) + "/version.txt"), built)) {
        const qntest::QuillnetResult own = RunQuillnet({"--version"});
        EXPECT_EQ(own.exitCode, 0);
        EXPECT_EQ(own.out, "quillnet " + built.substr(0, built.find_first_of("\r\n")) + "\n");
    }
}

}  // namespace
