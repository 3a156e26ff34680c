/*
 * Exercises the platform file layer in a temporary folder that is new for each test: moving,
 * copying, deleting, telling files from folders, the File class's open flags, and free-space
 * queries. The fixture's Put writes a file and returns its path, and Get reads one back; both
 * record a failure and go on rather than stop the test. After a false return, the reason is read
 * from plat::GetLastError.
 */
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/TempDir.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    std::u16string Put(std::u16string_view name, std::string_view bytes) {
        std::u16string path = m_dir.Join(name);
        EXPECT_TRUE(plat::WriteFile(path, bytes));
        return path;
    }
    std::string Get(const std::u16string& path) {
        std::string bytes;
        EXPECT_TRUE(plat::ReadFile(path, bytes)) << plat::Utf16ToUtf8(path);
        return bytes;
    }

    // gtest builds a fresh fixture for each test, so each test gets its own empty folder.
    qntest::TempDir m_dir;
};

TEST_F(FileTest, MoveFileRefusesAnExistingTarget) {
    std::u16string a = Put(u"Update.exe", "old"), d = Put(u"Update.exed", "new");
    // MoveFile never replaces an existing target: it fails with kErrorAlreadyExists, and both
    // files keep their contents.
    EXPECT_FALSE(plat::MoveFile(d, a));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
    EXPECT_EQ(Get(a), "old");
    EXPECT_EQ(Get(d), "new");

    std::u16string b = m_dir.Join(u"Update.exeb");
    // Replacing a file therefore takes two moves: the old one goes aside to b first, then the new
    // one takes a's name.
    ASSERT_TRUE(plat::MoveFile(a, b));
    ASSERT_TRUE(plat::MoveFile(d, a));
    EXPECT_EQ(Get(a), "new");
    EXPECT_EQ(Get(b), "old");
    EXPECT_FALSE(plat::FileExists(d));

    // Moving a missing source reports kErrorFileNotFound rather than any other error.
    EXPECT_FALSE(plat::MoveFile(m_dir.Join(u"none"), m_dir.Join(u"other")));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
}

TEST_F(FileTest, MoveFileMovesFolders) {
    ASSERT_TRUE(plat::CreateDirectory(m_dir.Join(u"from")));
    Put(u"from/x", "x");
    ASSERT_TRUE(plat::MoveFile(m_dir.Join(u"from"), m_dir.Join(u"to")));
    EXPECT_EQ(Get(m_dir.Join(u"to/x")), "x");
}

TEST_F(FileTest, CopyFileHonoursFailIfExists) {
    std::u16string src = Put(u"Address.db", std::string(100000, 'a'));
    std::u16string dst = Put(u"copy.db", "keep");
    // With fail-if-exists set, the copy refuses and the existing target keeps its contents.
    EXPECT_FALSE(plat::CopyFile(src, dst, true));
    EXPECT_EQ(Get(dst), "keep");
    ASSERT_TRUE(plat::CopyFile(src, dst, false));
    EXPECT_EQ(Get(dst), std::string(100000, 'a'));
    ASSERT_TRUE(plat::CopyFile(src, m_dir.Join(u"fresh.db"), true));
    EXPECT_EQ(plat::FileSize(m_dir.Join(u"fresh.db")), 100000);
    // A copy from a missing source fails and leaves no empty target behind.
    EXPECT_FALSE(plat::CopyFile(m_dir.Join(u"none"), m_dir.Join(u"n2"), false));
    EXPECT_FALSE(plat::FileExists(m_dir.Join(u"n2")));
}

TEST_F(FileTest, CopyFileOntoItselfKeepsTheFile) {
    std::u16string src = Put(u"Address.db", "precious");
    // Copying a file onto itself fails instead of truncating it.
    EXPECT_FALSE(plat::CopyFile(src, src, false));
    EXPECT_EQ(Get(src), "precious");
    // The same file under another name.
    ASSERT_TRUE(plat::CreateDirectory(m_dir.Join(u"sub")));
    // "sub/../Address.db" names the same file with different text, so the check must compare the
    // files themselves, not the path strings.
    EXPECT_FALSE(plat::CopyFile(src, m_dir.Join(u"sub/../Address.db"), false));
    EXPECT_EQ(Get(src), "precious");
}

TEST_F(FileTest, DeleteTreeRemovesEverythingBelow) {
    ASSERT_TRUE(plat::CreateDirectories(m_dir.Join(u"account/a@b.com/x")));
    Put(u"account/a@b.com/Address.db", "db");
    Put(u"account/a@b.com/x/y", "y");
    // RemoveDirectory removes empty folders only, and DeleteFile refuses folders, so only
    // DeleteTree can remove this tree.
    EXPECT_FALSE(plat::RemoveDirectory(m_dir.Join(u"account")));  // not empty
    EXPECT_FALSE(plat::DeleteFile(m_dir.Join(u"account")));       // a folder
    ASSERT_TRUE(plat::DeleteTree(m_dir.Join(u"account")));
    EXPECT_FALSE(plat::DirectoryExists(m_dir.Join(u"account")));
    EXPECT_TRUE(plat::ListDirectory(m_dir.Path()).empty());
}

TEST_F(FileTest, FoldersAndFilesAreTold) {
    std::u16string f = Put(u"f", "abc");
    EXPECT_TRUE(plat::FileExists(f));
    EXPECT_FALSE(plat::DirectoryExists(f));
    EXPECT_TRUE(plat::DirectoryExists(m_dir.Path()));
    EXPECT_FALSE(plat::FileExists(m_dir.Path()));
    EXPECT_FALSE(plat::CreateDirectory(m_dir.Path()));  // exists
    EXPECT_TRUE(plat::CreateDirectories(m_dir.Join(u"a/b/c")));
    // Unlike CreateDirectory on an existing folder, CreateDirectories succeeds when every level is
    // already there.
    EXPECT_TRUE(plat::CreateDirectories(m_dir.Join(u"a/b/c")));   // all there already
    // A level that is a file stops CreateDirectories.
    EXPECT_FALSE(plat::CreateDirectories(m_dir.Join(u"f/sub")));  // below a file
    EXPECT_EQ(plat::FileSize(f), 3);
    // FileSize gives -1 for a missing path.
    EXPECT_EQ(plat::FileSize(m_dir.Join(u"none")), -1);
    auto names = plat::ListDirectory(m_dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"f"}));
}

TEST_F(FileTest, OpenFlags) {
    std::u16string path = Put(u"log", "12345");
    plat::File f;
    // kExclusive fails when the file already exists.
    EXPECT_FALSE(f.Open(path, plat::File::kWrite | plat::File::kExclusive));
    EXPECT_FALSE(f.Open(m_dir.Join(u"none"), plat::File::kRead));
    EXPECT_FALSE(f.IsOpen());
    // Opening a folder with kRead fails.
    EXPECT_FALSE(f.Open(m_dir.Path(), plat::File::kRead));  // a folder is no file

    // With kAppend, every write goes to the end whatever the seek position: "67" lands after
    // "12345" and the length becomes 7.
    ASSERT_TRUE(f.Open(path, plat::File::kReadWrite | plat::File::kAppend));
    f.Seek(0, plat::File::kBegin);
    ASSERT_TRUE(f.Write("67", 2));
    EXPECT_EQ(f.Length(), 7);
    char buf[8] = {};
    EXPECT_EQ(f.Seek(1, plat::File::kBegin), 1);
    // From offset 1 only six of the seven bytes remain, so Read returns 6 although the buffer
    // holds 8.
    EXPECT_EQ(f.Read(buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "234567");
    // Read returns 0 at the end of the file and -1 once the file is closed.
    EXPECT_EQ(f.Read(buf, sizeof buf), 0);  // at the end
    f.Close();
    EXPECT_EQ(f.Read(buf, 1), -1);
    EXPECT_FALSE(f.Write("x", 1));

    // kTruncate empties the existing file on open.
    ASSERT_TRUE(f.Open(path, plat::File::kWrite | plat::File::kTruncate));
    EXPECT_EQ(f.Length(), 0);
}

// The figure the standard library gives for the nearest existing folder.
uint64_t FreeOf(const std::u16string& folder) {
    std::error_code ec;
    // The error_code overload of std::filesystem::space reports failure in ec instead of throwing.
    auto space = std::filesystem::space(std::filesystem::path(folder), ec);
    EXPECT_FALSE(ec) << ec.message();
    return ec ? 0 : uint64_t(space.available);
}

TEST_F(FileTest, DiskFreeBytesOfExistingAndMissingPaths) {
    uint64_t expected = FreeOf(m_dir.Path());
    ASSERT_GT(expected, 0u);
    // Free space moves as others write; a few MiB of slack keeps this honest.
    auto near = [&](uint64_t v) { return v + (8u << 20) > expected && v < expected + (8u << 20); };
    uint64_t got = 0;
    ASSERT_TRUE(plat::DiskFreeBytes(m_dir.Path(), got));
    EXPECT_TRUE(near(got)) << got << " vs " << expected;
    // A path that does not exist yet is answered from the nearest existing folder above it, so it
    // gives the same figure.
    ASSERT_TRUE(plat::DiskFreeBytes(m_dir.Join(u"not/yet/made.txt"), got));
    EXPECT_TRUE(near(got)) << got << " vs " << expected;
    // A file's path gives the figure of the folder that holds it.
    ASSERT_TRUE(plat::DiskFreeBytes(Put(u"file", "x"), got));
    EXPECT_TRUE(near(got));
}

#ifndef _WIN32  // needs a file system without free blocks (/proc)
// A relative path is taken from the working folder, like any other relative
// path, not from the root.
TEST_F(FileTest, DiskFreeBytesOfARelativeMissingPath) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // /proc reports no free blocks, so a result of 0 shows that the relative path was taken from
    // the working folder; the root would report free space.
    ASSERT_EQ(::chdir("/proc"), 0);  // a file system without free blocks
    // got starts at 1 so that a call that never writes it cannot pass as 0.
    uint64_t got = 1;
    bool ok = plat::DiskFreeBytes(u"not-there/x", got);
    // The working folder is restored before any assertion, so a failure cannot leave later tests
    // running in /proc.
    ASSERT_EQ(::chdir(cwd), 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(got, 0u);
}

#endif

}  // namespace
