/*
 * These tests check four things: how the resolver's printed output yields its first canonical
 * name, how a host that starts with "mail." is swapped for its SMTP alias, how a process pipe
 * passes arguments and captures output, and how the resolver program is located. Canned nslookup
 * texts feed CanonicalNameOf directly. ResolveServiceHost gets a fake HostLookup that records each
 * name asked and answers from a per-case map, or with the NXDOMAIN text otherwise. The two
 * RunNslookup tests run the real tool, and one changes the current folder and PATH, restoring both
 * before its checks.
 */
#include "monitor/AddressBookSync/HostResolve.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ProcessPipe.h"
#include "platform/ProcessStart.h"
#include "platform/SystemProgram.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

// Outputs of the resolver tool of this system (BIND's nslookup -type=cname),
// captured against a local name server.
const char16_t kAlias[] =
    u"Server:\t\t127.0.0.1\nAddress:\t127.0.0.1#5353\n\nNon-authoritative answer:\n"
    u"mail.example.com\tcanonical name = web01.example.com.\n\n"
    u"Authoritative answers can be found from:\n\n";
// Its target has capitals and a trailing dot, and the cases expect it back lowercased without the
// dot, as mx-relay.quillnet.net.
const char16_t kSmtpAlias[] =
    u"Server:\t\t127.0.0.1\nAddress:\t127.0.0.1#5353\n\nNon-authoritative answer:\n"
    u"smtp.example.com\tcanonical name = mx-relay.Quillnet.NET.\n\n"
    u"Authoritative answers can be found from:\n\n";
const char16_t kNoSuchName[] =
    u"Server:\t\t127.0.0.1\nAddress:\t127.0.0.1#5353\n\n"
    u"** server can't find nohost.example.com: NXDOMAIN\n\n";
// Holds no "canonical name" line at all, so nothing can be read from it.
const char16_t kNoServer[] =
    u";; communications error to 127.0.0.1#5399: connection refused\n"
    u";; no servers could be reached\n\n";
// The older spelling of the option: refused, then answered as an address query.
const char16_t kOldOption[] =
    u"*** Invalid option: qt=cname\nServer:\t\t127.0.0.1\nAddress:\t127.0.0.1#5353\n\n"
    u"Non-authoritative answer:\nmail.example.com\tcanonical name = web01.example.com.\n"
    u"** server can't find web01.example.com: NXDOMAIN\n\n";

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb". This shows that CRLF
// line ends give the same name.
std::u16string WithCrLf(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// The cases pin the rules. The first of several matches wins, and the match is case-sensitive. An
// "=" is required, and a name with no line end after it is not taken.
TEST(CanonicalNameOf, ReadsTheFirstCanonicalName) {
    struct Case {
        std::u16string output;
        std::u16string name;
    } cases[] = {
        {kAlias, u"web01.example.com"},
        {kSmtpAlias, u"mx-relay.quillnet.net"},
        {kOldOption, u"web01.example.com"},
        {WithCrLf(kSmtpAlias), u"mx-relay.quillnet.net"},
        {kNoSuchName, u""},
        {kNoServer, u""},
        {u"", u""},
        {u"a\tcanonical name = first.example\r\nb\tcanonical name = second.example\r\n",
         u"first.example"},
        {u"Canonical Name = upper.example\n", u""},
        {u"canonical name without equals\n", u""},
        {u"canonical name = no.line.end", u""},
    };
    for (const auto& c : cases) {
        // The trace is converted to UTF-8 because gtest prints narrow text.
        SCOPED_TRACE(plat::Utf16ToUtf8(c.output));
        EXPECT_EQ(CanonicalNameOf(c.output), c.name);
    }
}

// The cases show that a host without a leading "mail." comes back unchanged with no query made. An
// alias leading outside the service's domain keeps the host. With cnameHost false, the SMTP name
// is asked only when the mail name is an alias of kServiceWebHost.
TEST(ResolveServiceHost, FollowsTheSmtpAliasIntoTheServiceDomain) {
    // Builds one answer line in the tool's format, trailing dot included, as CanonicalNameOf
    // expects.
    auto alias = [](std::u16string_view from, std::u16string_view to) {
        return std::u16string(from) + u"\tcanonical name = " + std::u16string(to) + u".\n";
    };
    struct Case {
        const char* name;
        std::u16string host;
        bool cnameHost;
        std::map<std::u16string, std::u16string> answers;
        std::u16string result;
        std::vector<std::u16string> asked;
    } cases[] = {
        {"not a mail. host", u"web.example.com", true, {}, u"web.example.com", {}},
        {"mail. not at the start", u"xmail.example.com", true, {}, u"xmail.example.com", {}},
        {"SMTP alias inside the service",
         u"mail.example.com",
         true,
         {{u"smtp.example.com", alias(u"smtp.example.com", u"mx3.quillnet.net")}},
         u"mx3.quillnet.net",
         {u"mail.example.com", u"smtp.example.com"}},
        {"SMTP alias outside the service",
         u"mail.example.com",
         true,
         {{u"smtp.example.com", alias(u"smtp.example.com", u"mx.elsewhere.org")}},
         u"mail.example.com",
         {u"mail.example.com", u"smtp.example.com"}},
        {"cnamehost 0, mail name not the web host",
         u"mail.example.com",
         false,
         {{u"mail.example.com", alias(u"mail.example.com", u"www.example.com")},
          {u"smtp.example.com", alias(u"smtp.example.com", u"mx3.quillnet.net")}},
         u"mail.example.com",
         {u"mail.example.com"}},
        {"cnamehost 0, mail name is the web host",
         u"mail.example.com",
         false,
         {{u"mail.example.com", alias(u"mail.example.com", kServiceWebHost)},
          {u"smtp.example.com", alias(u"smtp.example.com", u"mx3.quillnet.net")}},
         u"mx3.quillnet.net",
         {u"mail.example.com", u"smtp.example.com"}},
        {"every mail. replaced",
         u"mail.mail.example.com",
         true,
         {{u"smtp.smtp.example.com", alias(u"smtp.smtp.example.com", u"a.quillnet.net")}},
         u"a.quillnet.net",
         {u"mail.mail.example.com", u"smtp.smtp.example.com"}},
        {"no answers",
         u"mail.example.com",
         true,
         {},
         u"mail.example.com",
         {u"mail.example.com", u"smtp.example.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> asked;
        // Records each queried name in order, so the test can check exactly which lookups
        // ResolveServiceHost made. Unknown names get the NXDOMAIN text, which yields no canonical
        // name.
        HostLookup lookup = [&](std::u16string_view name) {
            asked.emplace_back(name);
            auto it = c.answers.find(std::u16string(name));
            return it == c.answers.end() ? std::u16string(kNoSuchName) : it->second;
        };
        // Only cnameHost varies; every other setting keeps its default.
        HostResolveConfig config;
        config.cnameHost = c.cnameHost;
        EXPECT_EQ(ResolveServiceHost(c.host, lookup, config), c.result);
        EXPECT_EQ(asked, c.asked);
    }
}

#ifndef _WIN32  // runs the Unix tools printf and ls
TEST(ProcessPipe, HandsArgumentsOverVerbatimAndCapturesBothStreams) {
    plat::ProcessPipe p;
    // A space, shell syntax and non-ASCII text must reach printf untouched. Output showing "$(echo
    // hi)" literally proves no shell expanded it.
    ASSERT_TRUE(p.Start({u"printf", u"%s|%s\\n", u"a b", u"$(echo hi); 中"}));
    std::string out;
    char buf[64];
    // Read returns the byte count; zero or less ends the loop.
    for (int64_t n; (n = p.Read(buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    EXPECT_EQ(out, "a b|$(echo hi); 中\n");
    EXPECT_EQ(p.Wait(), 0);

    // ls reports a missing folder on stderr, so finding the folder name in the captured text shows
    // both streams share the pipe. Wait returns the non-zero exit status.
    ASSERT_TRUE(p.Start({u"ls", u"/nonexistent-folder-of-the-test"}));
    out.clear();
    for (int64_t n; (n = p.Read(buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    EXPECT_NE(out.find("nonexistent-folder-of-the-test"), std::string::npos);
    EXPECT_NE(p.Wait(), 0);

    // Start fails both for an unknown program and for an empty argument list.
    EXPECT_FALSE(p.Start({u"no-such-program-of-the-test"}));
    EXPECT_FALSE(p.Start({}));
}
#endif

TEST(RunNslookup, ReportsNoCanonicalNameForANameThatCannotExist) {
    std::u16string output = RunNslookup(u"mail.nonexistent.invalid");
    plat::ProcessPipe probe;
    // This probe decides which expectations apply. Without a startable tool, RunNslookup must
    // return an empty string.
    if (!probe.Start({u"nslookup", u"-type=cname", u"localhost"})) {
        // A system without the tool (Wine has none): the documented fallback,
        // no output and no canonical name, so the host stays as it is.
        std::printf("nslookup cannot be started here: no canonical name, the host stays\n");
        EXPECT_EQ(output, u"");
        EXPECT_EQ(CanonicalNameOf(output), u"");
        return;
    }
    // Otherwise the tool prints something, an error for this name, but no canonical name.
    EXPECT_FALSE(output.empty());
    EXPECT_EQ(CanonicalNameOf(output), u"");
}

// A program named like the resolver in the current folder (on Linux, also
// with the current folder on the search path, as "." or an empty entry) is
// never the one that runs.
TEST(RunNslookup, APlantedResolverInTheCurrentFolderNeverRuns) {
    qntest::TempDir folder;
#ifdef _WIN32
    const std::u16string planted = folder.Join(u"nslookup.exe");
#else
    const std::u16string planted = folder.Join(u"nslookup");
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    // The ".::" prefix puts the current folder on the search path twice, once as "." and once as
    // an empty entry. The saved value is restored further down.
    setenv("PATH", (".::" + savedPath).c_str(), 1);
#endif
    // The copy gets the resolver's name inside the temporary folder and is made executable, so
    // only the search order keeps it from running.
    ASSERT_TRUE(plat::CopyFile(plat::Utf8ToUtf16(QN_STANDIN), planted, false));
    ASSERT_TRUE(plat::MakeExecutable(planted));
    const auto savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(plat::NativePath(folder.Path())));

    std::u16string output = RunNslookup(u"mail.example.com");
    // Queried while the current folder and PATH are still changed, so it sees the same conditions
    // RunNslookup did.
    const std::u16string program = plat::SystemProgramPath(u"nslookup");

    // Restored before any expectation, so a failing check cannot leave the process in the
    // temporary folder.
    std::filesystem::current_path(savedFolder);
#ifndef _WIN32
    setenv("PATH", savedPath.c_str(), 1);
#endif
    // These two checks stand as the evidence that the copied program never ran.
    EXPECT_FALSE(plat::FileExists(folder.Join(u"planted.txt")));
    EXPECT_EQ(output.find(u"planted"), std::u16string::npos) << plat::Utf16ToUtf8(output);
    // Found by a full path outside the planted folder, or not at all.
    if (!program.empty()) {
        EXPECT_NE(plat::FolderOf(program), folder.Path());
#ifdef _WIN32
        // A drive-letter path such as C:\x has its colon at index 1; on other systems the path
        // must start with "/".
        EXPECT_EQ(program.find(u':'), 1u) << plat::Utf16ToUtf8(program);
#else
        EXPECT_EQ(program.front(), u'/');
#endif
    }
}

}  // namespace
