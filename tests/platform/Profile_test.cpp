/*
 * Exercises the ini profile functions against files written byte for byte: lookups that ignore
 * case, defaults, integers, writes that leave every other line as it was, deletions, encodings,
 * caching and writers in several processes at once. The ProfileTest fixture writes kServerIni into
 * a fresh temporary folder before each test, and Text reads the raw bytes back so that a write can
 * be compared with an exact expected string. The process test starts this same binary several
 * times with QN_INI_CHILD set; each child runs only ProfileProcesses.OneWriter, which skips itself
 * when the variable is absent, and the parent checks the merged file after every child has exited.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/FileTimes.h"
#include "support/TempDir.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Sync.h"
#include "platform/Text.h"

namespace {

// Lines end in CRLF, so expected texts built from this string compare byte for byte; it holds a
// comment line, values with blanks, quotes and '=', and a Port key that is commented out.
const char kServerIni[] =
    "; last sign-in\r\n"
    "[Server]\r\n"
    "Host = mail.example.com \r\n"
    "Port=110\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "Equals=a=b\r\n"
    "\r\n"
    "[Numbers]\r\n"
    "trailing=42abc\r\n"
    "negative=-7\r\n"
    "plus=+8\r\n"
    "letters=abc\r\n"
    "blank=\r\n"
    "spaced= 12 \r\n"
    "; Port=999 is a comment, not a key\r\n"
    "\r\n"
    "[Other]\r\n"
    "Host=other\r\n";

class ProfileTest : public ::testing::Test {
protected:
    // Runs before every test, so each starts from exactly the bytes of kServerIni.
    void SetUp() override { ASSERT_TRUE(plat::WriteFile(m_path, kServerIni)); }
    std::string Text() const {
        std::string bytes;
        EXPECT_TRUE(plat::ReadFile(m_path, bytes));
        return bytes;
    }
    // "<default>" as the default tells a missing key apart from one present but empty.
    std::u16string Get(std::u16string_view section, std::u16string_view key) const {
        return plat::GetPrivateProfileString(section, key, u"<default>", m_path);
    }

    qntest::TempDir m_dir;
    // Initialised after m_dir, because members are built in declaration order and Join needs the
    // folder to exist.
    std::u16string m_path = m_dir.Join(u"server.ini");
};

TEST_F(ProfileTest, SectionsAndKeysIgnoreCase) {
    EXPECT_EQ(Get(u"Server", u"Host"), u"mail.example.com");
    EXPECT_EQ(Get(u"SERVER", u"host"), u"mail.example.com");
    EXPECT_EQ(Get(u"other", u"HOST"), u"other");  // the key of its own section
}

// Blanks around a bare value are trimmed (Host has a trailing blank yet reads "mail.example.com"),
// while double or single quotes are removed and keep whatever is inside them.
TEST_F(ProfileTest, ValuesAndDefaults) {
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* expected;
    } cases[] = {
        {u"Server", u"Quoted", u"  spaced  "},  // quotes keep the blanks inside
        {u"Server", u"Single", u"x"},
        {u"Server", u"Empty", u""},  // present and empty is not missing
        {u"Server", u"Equals", u"a=b"},
        {u"Server", u"Missing", u"<default>"},
        {u"Nowhere", u"Host", u"<default>"},
        {u"Numbers", u"Port", u"<default>"},  // commented out
        {u"Server", u"; last sign-in", u"<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << plat::Utf16ToUtf8(c.key);
    // A file that does not exist gives the default.
    EXPECT_EQ(plat::GetPrivateProfileString(u"Server", u"Host", u"dflt", m_dir.Join(u"none.ini")),
              u"dflt");
}

// Digits are taken from the start after blanks and an optional sign: "42abc" gives 42, " 12 "
// gives 12, "+8" gives 8; with no leading digits, as "abc" or an empty value, the result is 0, and
// only a missing key gives the default 99.
TEST_F(ProfileTest, IntegersTakeTheLeadingDecimalNumber) {
    struct Case {
        const char16_t* key;
        int expected;
    } cases[] = {
        {u"trailing", 42}, {u"negative", -7}, {u"plus", 8},     {u"letters", 0},
        {u"blank", 0},     {u"spaced", 12},   {u"missing", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::GetPrivateProfileInt(u"numbers", c.key, 99, m_path), c.expected)
            << plat::Utf16ToUtf8(c.key);
    // With no file the default comes back as passed, whether 0 or -1.
    EXPECT_EQ(plat::GetPrivateProfileInt(u"Server", u"Port", 0, m_dir.Join(u"none.ini")), 0);
    EXPECT_EQ(plat::GetPrivateProfileInt(u"Server", u"Port", -1, m_dir.Join(u"none.ini")), -1);
}

// The expected text is kServerIni with only "Port=110" replaced, so the lower-case section name
// still matches and every other byte, comments and blank lines included, stays as it was.
TEST_F(ProfileTest, WritingAKeyChangesOnlyItsLine) {
    ASSERT_TRUE(plat::WritePrivateProfileString(u"server", u"Port", u"995", m_path));
    std::string expected = kServerIni;
    expected.replace(expected.find("Port=110"), 8, "Port=995");
    EXPECT_EQ(Text(), expected);
    // The same key in another case replaces, it does not add.
    ASSERT_TRUE(plat::WritePrivateProfileString(u"Server", u"PORT", u"25", m_path));
    EXPECT_EQ(Get(u"Server", u"port"), u"25");
    // Server still has six keys (Host, Port, Quoted, Single, Empty, Equals), so PORT replaced Port
    // instead of adding a seventh.
    EXPECT_EQ(plat::GetPrivateProfileKeys(u"Server", m_path).size(), 6u);
}

// The new line lands after the section's last key, ahead of the blank line before [Numbers].
TEST_F(ProfileTest, NewKeyGoesToTheEndOfItsSection) {
    ASSERT_TRUE(plat::WritePrivateProfileString(u"Server", u"Ssl", u"1", m_path));
    std::string expected = kServerIni;
    expected.insert(expected.find("\r\n[Numbers]"), "Ssl=1\r\n");
    EXPECT_EQ(Text(), expected);
}

// A missing section is appended after one blank line, and section names are listed in file order.
TEST_F(ProfileTest, NewSectionIsAppended) {
    ASSERT_TRUE(plat::WritePrivateProfileString(u"Login", u"Account", u"a@example.com", m_path));
    EXPECT_EQ(Text(), std::string(kServerIni) + "\r\n[Login]\r\nAccount=a@example.com\r\n");
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(m_path),
              (std::vector<std::u16string>{u"Server", u"Numbers", u"Other", u"Login"}));
}

// The first write creates the file with the section header, the second adds its key beneath, with
// no blank line before the header.
TEST_F(ProfileTest, WritingCreatesAMissingFile) {
    std::u16string path = m_dir.Join(u"sysconfig.ini");
    ASSERT_TRUE(plat::WritePrivateProfileString(u"HotKey", u"Key", u"K", path));
    ASSERT_TRUE(plat::WritePrivateProfileString(u"HotKey", u"Mod", u"3", path));
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(path, bytes));
    EXPECT_EQ(bytes, "[HotKey]\r\nKey=K\r\nMod=3\r\n");
    // A folder that is not there cannot take it.
    EXPECT_FALSE(plat::WritePrivateProfileString(u"a", u"b", u"c", m_dir.Join(u"no/x.ini")));
}

// Both deletes match names regardless of case; removing Port leaves Host, and dropping [Numbers]
// keeps the sections on either side.
TEST_F(ProfileTest, DeletingKeysAndSections) {
    ASSERT_TRUE(plat::DeletePrivateProfileKey(u"SERVER", u"port", m_path));
    EXPECT_EQ(Get(u"Server", u"Port"), u"<default>");
    EXPECT_EQ(Get(u"Server", u"Host"), u"mail.example.com");
    ASSERT_TRUE(plat::DeletePrivateProfileSection(u"numbers", m_path));
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(m_path),
              (std::vector<std::u16string>{u"Server", u"Other"}));
    EXPECT_EQ(Get(u"Other", u"Host"), u"other");
}

// The last write of a setting left alone for long: the same moment for every
// file.
void WrittenLongAgo(const std::u16string& path) {
    // Every file gets the same fixed time far in the past, so size and last write time alone
    // cannot tell two contents apart.
    ASSERT_TRUE(qntest::SetLastWriteTime(path, 1577836800));  // 2020-01-01
}

// Readers are served from what was read before while the file stays as it
// was; every change made since must show at the next read.
TEST_F(ProfileTest, EveryReadSeesTheFileAsItIsNow) {
    // kServerIni with the host swapped for one of the same length, so a rewrite leaves the file
    // size unchanged.
    const std::string sameSize = [] {
        std::string s = kServerIni;
        s.replace(s.find("mail.example.com"), 16, "mail.example.org");
        return s;
    }();
    // The read after setting the time back is what later reads may reuse; each change below must
    // still show.
    WrittenLongAgo(m_path);
    ASSERT_EQ(Get(u"Server", u"Host"), u"mail.example.com");

    // Written again in place, the same size.
    ASSERT_TRUE(plat::WriteFile(m_path, sameSize));
    // Only the write time has changed, the size has not, and the new host must be seen.
    EXPECT_EQ(Get(u"Server", u"Host"), u"mail.example.org");
    ASSERT_TRUE(plat::WriteFile(m_path, kServerIni));
    EXPECT_EQ(Get(u"Server", u"Host"), u"mail.example.com");

    // Replaced by another file of the same size and the same last write.
    WrittenLongAgo(m_path);
    ASSERT_EQ(Get(u"Server", u"Host"), u"mail.example.com");
    const std::u16string other = m_dir.Join(u"other.ini");
    ASSERT_TRUE(plat::WriteFile(other, sameSize));
    WrittenLongAgo(other);
    ASSERT_TRUE(plat::DeleteFile(m_path));
    ASSERT_TRUE(plat::MoveFile(other, m_path));
    // The path now names another file of equal size and equal write time, and its content must be
    // read.
    EXPECT_EQ(Get(u"Server", u"Host"), u"mail.example.org");
    // The section list comes from the new file as well.
    EXPECT_EQ(plat::GetPrivateProfileKeys(u"Other", m_path), std::vector<std::u16string>{u"Host"});

    // Changed by this process, then gone.
    WrittenLongAgo(m_path);
    ASSERT_EQ(Get(u"Server", u"Port"), u"110");
    ASSERT_TRUE(plat::WritePrivateProfileString(u"Server", u"Port", u"995", m_path));
    // A write by this process must show at once, here through the integer read.
    EXPECT_EQ(plat::GetPrivateProfileInt(u"Server", u"Port", 0, m_path), 995);
    ASSERT_TRUE(plat::DeleteFile(m_path));
    // Once the file is gone, reads give the default and no sections.
    EXPECT_EQ(Get(u"Server", u"Host"), u"<default>");
    EXPECT_TRUE(plat::GetPrivateProfileSectionNames(m_path).empty());
}

TEST_F(ProfileTest, FilesKeepTheirEncoding) {
    // UTF-16 with its mark.
    std::u16string wide = u"\uFEFF[帐户]\r\n名字=张三\r\n";
    // Written as the raw bytes of the char16_t string, byte order mark first.
    ASSERT_TRUE(plat::WriteFile(
        m_path, std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)));
    EXPECT_EQ(Get(u"帐户", u"名字"), u"张三");
    ASSERT_TRUE(plat::WritePrivateProfileString(u"帐户", u"城市", u"北京", m_path));
    std::string bytes = Text();
    ASSERT_GE(bytes.size(), 2u);
    // After the write the file still starts with FF FE, the little-endian mark, so it was kept as
    // UTF-16.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Get(u"帐户", u"城市"), u"北京");

    // The ANSI code page, for a file that is not UTF-8.
    std::string gbk;
    // Built by the same conversion as the expected text below, so the test holds whatever the
    // system's code page is.
    ASSERT_TRUE(plat::WideToMultiByte(plat::CP_ACP, u"[帐户]\r\n名字=张三\r\n", gbk));
    ASSERT_TRUE(plat::WriteFile(m_path, gbk));
    EXPECT_EQ(Get(u"帐户", u"名字"), u"张三");
    ASSERT_TRUE(plat::WritePrivateProfileString(u"帐户", u"城市", u"北京", m_path));
    std::string expected;
    ASSERT_TRUE(
        plat::WideToMultiByte(plat::CP_ACP, u"[帐户]\r\n名字=张三\r\n城市=北京\r\n", expected));
    // The whole file must equal the extended text converted the same way, so the write kept the
    // code page.
    EXPECT_EQ(Text(), expected);
}

#ifndef _WIN32  // file modes and a forked child of another user
// Runs `fn` as a user without rights to read what root could; the result is
// what `fn` returned.
bool AsUnprivilegedUser(bool (*fn)(const std::u16string&), const std::u16string& path) {
    // Without root the current user already lacks the rights, so fn runs in this process.
    if (::geteuid() != 0) return fn(path);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group is changed before the user, because once setuid drops root the process can no
        // longer change its group; fn's result becomes the child's exit code.
        bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && fn(path);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // True only for a normal exit with code 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNotOverwritten) {
    std::string path8 = plat::Utf16ToUtf8(m_path);
    // The folder is opened to all so the other user can reach the file; as root the file is then
    // handed to uid 65534, so mode 0200 lets that user write but not read.
    ASSERT_EQ(::chmod(plat::Utf16ToUtf8(m_dir.Path()).c_str(), 0777), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path8.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(path8.c_str(), 0200), 0);  // writable, not readable
    bool written = AsUnprivilegedUser(
        [](const std::u16string& p) {
            return plat::WritePrivateProfileString(u"Server", u"Port", u"995", p);
        },
        m_path);
    // A write that cannot read the file first fails instead of replacing it with a file holding
    // only the new key.
    EXPECT_FALSE(written);
    // Read rights come back so Text can show every byte is unchanged.
    ASSERT_EQ(::chmod(path8.c_str(), 0600), 0);
    EXPECT_EQ(Text(), kServerIni);
}
#endif

// Several processes change one file at once, as sign-ins into one program
// folder do, while reading it between their changes.
namespace profile_processes {

// Eight writer processes of forty rounds each; the variable below carries "path|number" to each
// child.
constexpr int kWriters = 8;
constexpr int kRounds = 40;
const char kChildVariable[] = "QN_INI_CHILD";

// Run in a child started by the test below: QN_INI_CHILD holds the file and
// the writer's number.
TEST(ProfileProcesses, OneWriter) {
    const char* childValue = ::getenv(kChildVariable);
    if (!childValue) GTEST_SKIP() << "run by ProfileProcesses.NoWriterLosesAKeyNorSeesAPartialFile";
    std::string s(childValue);
    // The path is everything before the last '|', so a '|' inside the path still splits correctly.
    const std::u16string path = plat::Utf8ToUtf16(s.substr(0, s.rfind('|')));
    const std::u16string me = plat::Utf8ToUtf16("writer" + s.substr(s.rfind('|') + 1));
    for (int round = 0; round < kRounds; ++round) {
        const std::u16string value = plat::Utf8ToUtf16(std::to_string(round));
        // Each round writes to the shared LASTLOGIN section and to a section named after this
        // writer, so writers meet in a common section and in sections of their own.
        ASSERT_TRUE(plat::WritePrivateProfileString(u"LASTLOGIN", me, value, path));
        ASSERT_TRUE(plat::WritePrivateProfileString(me, u"round", value, path));
        // The manual settings are there at every moment.
        ASSERT_EQ(plat::GetPrivateProfileString(u"Server", u"Host", u"", path),
                  u"mail.example.com");
        // Reading its own value right after writing shows no other writer dropped it.
        ASSERT_EQ(plat::GetPrivateProfileString(u"LASTLOGIN", me, u"", path), value);
    }
}

TEST(ProfileProcesses, NoWriterLosesAKeyNorSeesAPartialFile) {
    // Skipped inside a child, so a child never starts writers of its own.
    if (::getenv(kChildVariable)) GTEST_SKIP();
    qntest::TempDir dir;
    const std::u16string path = dir.Join(u"server.ini");
    ASSERT_TRUE(plat::WriteFile(path, kServerIni));
    std::vector<uint32_t> children;
    for (int i = 0; i < kWriters; ++i) {
        // Each child gets this process's environment plus the variable holding the path and its
        // own number.
        plat::EnvironmentBlock environment = plat::GetEnvironmentStrings();
        environment.push_back(plat::Utf8ToUtf16(std::string(kChildVariable) + "=") + path + u"|" +
                              plat::Utf8ToUtf16(std::to_string(i)));
        plat::StartOptions options;
        options.environment = &environment;
        plat::ProcessInformation info;
        ASSERT_TRUE(plat::CreateProcess(
            {plat::ExecutablePath(), u"--gtest_filter=ProfileProcesses.OneWriter"}, options, info));
        children.push_back(info.processId);
    }
    for (uint32_t child : children) {
        int exitCode = -1;
        // A nonzero exit code means an assertion failed in that writer.
        EXPECT_EQ(plat::WaitForProcess(child, 120000, &exitCode), plat::WAIT_OBJECT_0);
        EXPECT_EQ(exitCode, 0) << "a writer saw the file without its settings";
    }
    // After all rounds every writer's keys must hold the last value, kRounds - 1, in both places.
    const std::u16string last = plat::Utf8ToUtf16(std::to_string(kRounds - 1));
    for (int i = 0; i < kWriters; ++i) {
        const std::u16string me = plat::Utf8ToUtf16("writer" + std::to_string(i));
        EXPECT_EQ(plat::GetPrivateProfileString(u"LASTLOGIN", me, u"", path), last);
        EXPECT_EQ(plat::GetPrivateProfileString(me, u"round", u"", path), last);
    }
    // Keys no writer touched are still there.
    EXPECT_EQ(plat::GetPrivateProfileString(u"Numbers", u"negative", u"", path), u"-7");
    EXPECT_EQ(plat::GetPrivateProfileString(u"Other", u"Host", u"", path), u"other");
    // No temporary file is left beside it.
    EXPECT_EQ(plat::ListDirectory(dir.Path()).size(), 1u);
}

}  // namespace profile_processes

}  // namespace
