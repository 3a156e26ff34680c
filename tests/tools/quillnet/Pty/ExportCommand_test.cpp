// quillnet export of a generated book that went through mailsim, the sync and
// the store: read back by independent parsers (Debian's python3-vobject for
// vCard, Python's csv module), every field compared with the book; the
// progress bar on a terminal and nothing of it elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Text.h"
#include "tools/quillnet/Pty/QuillnetRunner.h"
#include "tools/quillnet/Pty/SignedInBook.h"

namespace {

// Debian's interpreter, which Debian's python3-vobject serves.
const char kDebianPython[] = "/usr/bin/python3";

// The scripts that check an export independently live beside these tests in the source tree.
std::string Script(const char* name) {
    return std::string(QN_SOURCE_DIR) + "/tests/tools/quillnet/" + name;
}

// Every test uses the book from ExportBook; SetUp stops a test at once if that book reported an
// error.
qntest::SignedInBook& Book() { return qntest::ExportBook(); }
const char kAccount[] = "book@quillnet.test";  // the ExportBook's

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Book().Error(), ""); }

    // The check's verdict on an export file: its output, exit status in `code`.
    static std::string Check(const std::string& format, const std::string& file,
                             const std::string& books, int& code) {
        // The checker runs under /usr/bin/python3 with Book().Books(), the format, the export file
        // and the books to expect; its standard output and error are joined so that a failure
        // shows both.
        const qntest::QuillnetResult check = qntest::RunQuillnet(
            {Script("check_export.py"), Book().Books(), format, file, books}, "", kDebianPython);
        code = check.exitCode;
        return check.out + check.err;
    }
};

TEST_F(ExportTest, EveryFieldComesBackThroughTheIndependentParsers) {
    qntest::TestFolder out(false);
    // 60 shared contacts in 70 rows, 32 private ones in 38.
    const struct {
        // only holds the filter option added to the command, books names what the checker should
        // expect, and rows is the count the program must report: 70 + 38 = 108 for both books.
        std::vector<std::string> only;
        const char* books;
        int rows;
    } selections[] = {
        {{}, "both", 108}, {{"--shared"}, "shared", 70}, {{"--private"}, "private", 38}};
    for (const char* format : {"vcard", "csv"}) {
        for (const auto& s : selections) {
            // Each format and selection gets its own file, such as bookshared.csv, so no run
            // overwrites another run's output.
            const std::string file = plat::Utf16ToUtf8(out.Join(u"book")) + s.books + "." + format;
            std::vector<std::string> args{"export", kAccount, "--format", format, "--out", file};
            args.insert(args.end(), s.only.begin(), s.only.end());
            const qntest::QuillnetResult run = Book().Run(args);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out,
                      "exported " + std::to_string(s.rows) + " contacts to " + file + "\n");
            // Standard error must stay empty because the run is not on a terminal, which is where
            // the progress bar would go.
            EXPECT_EQ(run.err, "");  // no terminal: no progress bar
            int code = -1;
            const std::string verdict = Check(format, file, s.books, code);
            EXPECT_EQ(code, 0) << format << " " << s.books << ":\n" << verdict;
            // The checker's own count must match the rows the program reported.
            EXPECT_NE(verdict.find(std::to_string(s.rows) + " contacts checked"), std::string::npos)
                << verdict;
        }
    }
}

// Standard output gets the same bytes as the file; the private book comes
// first.
TEST_F(ExportTest, StandardOutputHoldsTheSameExport) {
    qntest::TestFolder out(false);
    for (const char* format : {"vcard", "csv"}) {
        // The export is first written to a file, then printed with no --out and with --out -, and
        // both prints must match the file byte for byte.
        const std::string file = plat::Utf16ToUtf8(out.Join(u"book.")) + format;
        ASSERT_EQ(Book().Run({"export", kAccount, "--format", format, "--out", file}).exitCode, 0);
        std::string written;
        ASSERT_TRUE(plat::ReadFile(plat::Utf8ToUtf16(file), written));
        for (const std::vector<std::string>& to :
             {std::vector<std::string>{}, std::vector<std::string>{"--out", "-"}}) {
            std::vector<std::string> args{"export", kAccount, "--format", format};
            args.insert(args.end(), to.begin(), to.end());
            const qntest::QuillnetResult printed = Book().Run(args);
            EXPECT_EQ(printed.exitCode, 0);
            EXPECT_EQ(printed.out, written);
        }
    }
    std::string csv;
    ASSERT_TRUE(plat::ReadFile(out.Join(u"book.csv"), csv));
    // In the CSV the book is the last column, so the last private row ending before the first
    // shared row shows that the private book is written first.
    const size_t firstShared = csv.find(",shared\r\n"), lastPrivate = csv.rfind(",private\r\n");
    ASSERT_NE(firstShared, std::string::npos);
    ASSERT_NE(lastPrivate, std::string::npos);
    EXPECT_LT(lastPrivate, firstShared);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenFailsWithStatusOne) {
    qntest::TestFolder out(false);
    // The parent folder does not exist, so the write fails; the message names the file, and
    // nothing reaches standard output.
    const std::string file = plat::Utf16ToUtf8(out.Join(u"no-such-folder/book.vcf"));
    const qntest::QuillnetResult run =
        Book().Run({"export", kAccount, "--format", "vcard", "--out", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quillnet export: cannot write " + file + "\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(ExportTest, ATerminalShowsTheProgressBarOverTheFileBeingWritten) {
    qntest::TestFolder out(false);
    const std::string file = plat::Utf16ToUtf8(out.Join(u"book.csv"));
    // PtyQuillnet runs the program on a pseudo-terminal, so the program sees a terminal and draws
    // the bar; Screen holds everything it printed.
    qntest::PtyQuillnet run(
        {"--folder", Book().Folder(), "export", kAccount, "--format", "csv", "--out", file});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Finish(), 0) << run.Screen();
    const std::string& screen = run.Screen();
    // Each redraw starts with a carriage return and an erase-to-end-of-line sequence, and the bar
    // is 30 cells wide. The first draw shows 0% at 1/108, and the last shows 100% and ends the
    // line.
    EXPECT_NE(screen.find("\r\x1b[Kexporting [------------------------------]   0% 1/108"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\r\x1b[Kexporting [##############################] 100% 108/108\r\n"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("exported 108 contacts to " + file), std::string::npos);
    std::string written;
    ASSERT_TRUE(plat::ReadFile(plat::Utf8ToUtf16(file), written));
    // The bar goes to the terminal only and never into the file.
    EXPECT_EQ(written.find("exporting"), std::string::npos);
    EXPECT_EQ(written.find('\x1b'), std::string::npos);

    // Cards printed on the terminal get no bar over them.
    qntest::PtyQuillnet shown({"--folder", Book().Folder(), "export", kAccount, "--format", "csv"});
    EXPECT_EQ(shown.Finish(), 0);
    EXPECT_EQ(shown.Screen().find("exporting ["), std::string::npos);
    EXPECT_NE(shown.Screen().find("Name,Family name,"), std::string::npos);
}

}  // namespace
