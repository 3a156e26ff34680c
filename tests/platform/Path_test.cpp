/*
 * Checks the path helpers: joining parts, splitting off a file name or folder, the program folder
 * setting, and fresh temporary folders. Expected paths are written with '/' and passed through
 * Native, so one table holds on a system with another separator. The program-folder test saves the
 * current setting before overwriting it and restores it at the end, because the setting outlives
 * the test.
 */
#include "platform/Path.h"

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/ProcessStart.h"
#include "platform/Text.h"

namespace {

// A path written with "/" as this system writes it.
std::u16string Native(std::u16string_view path) {
    // Works on a copy, so the caller's view is untouched; each '/' becomes kPathSeparator, so
    // where the separator is already '/' the result equals the input.
    std::u16string out(path);
    for (auto& c : out)
        if (c == u'/') c = plat::kPathSeparator;
    return out;
}

// Each result is computed when the array is built and compared afterwards; inputs mix '/' with
// '\\' and doubled separators, e.g. "/opt/qn/" joined with "/skin" gives "/opt/qn/skin" with one
// separator, and an empty middle part adds none.
TEST(Path, JoinUsesOneSeparatorAtEachJoin) {
    struct Case {
        std::u16string got;
        const char16_t* expected;
    } cases[] = {
        {plat::JoinPath(u"/opt/qn", u"ABMonitor_log.txt"), u"/opt/qn/ABMonitor_log.txt"},
        {plat::JoinPath(u"/opt/qn/", u"/skin"), u"/opt/qn/skin"},
        {plat::JoinPath(u"/opt/qn", u"\\skin\\plugindata"), u"/opt/qn/skin/plugindata"},
        {plat::JoinPath(u"/opt/qn", u"conf\\server.ini"), u"/opt/qn/conf/server.ini"},
        {plat::JoinPath({u"/opt/qn", u"temp", u"quilltmp_0.ico"}), u"/opt/qn/temp/quilltmp_0.ico"},
        {plat::JoinPath({u"/opt/qn", u"", u"http"}), u"/opt/qn/http"},
        {plat::JoinPath(u"/", u"tmp"), u"/tmp"},
        {plat::JoinPath(u"rel", u"x"), u"rel/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, Native(c.expected));
}

TEST(Path, NameAndFolderSplitAtEitherSeparator) {
    EXPECT_EQ(plat::FileNameOf(u"D:\\src\\monitor\\Common\\FileCook"), u"FileCook");
    EXPECT_EQ(plat::FileNameOf(u"/src/monitor/Files/Log.cpp"), u"Log.cpp");
    EXPECT_EQ(plat::FileNameOf(u"a\\b/c"), u"c");
    EXPECT_EQ(plat::FileNameOf(u"plain"), u"plain");
    // A trailing separator leaves an empty name, not the last folder's name.
    EXPECT_EQ(plat::FileNameOf(u"folder/"), u"");
    EXPECT_EQ(plat::FolderOf(u"/opt/qn/Update.exe"), u"/opt/qn");
    EXPECT_EQ(plat::FolderOf(u"C:\\qn\\Update.exe"), u"C:\\qn");
    // With no separator at all the folder is empty, not the name itself.
    EXPECT_EQ(plat::FolderOf(u"plain"), u"");
}

TEST(Path, ProgramFolderDropsTrailingSeparators) {
    std::u16string exe = plat::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(plat::FileExists(exe));
    // Only this test binary's own name passes, with kExecutableSuffix supplying the system's
    // suffix.
    EXPECT_EQ(plat::FileNameOf(exe), u"test_platform" + std::u16string(plat::kExecutableSuffix));

    // Saved so the setting can be put back once the cases below have overwritten it.
    std::u16string before = plat::ProgramFolder();
    // A root keeps its separator.
    const std::u16string cases[][2] = {{Native(u"/opt/qn//"), Native(u"/opt/qn")},
                                       {u"/", u"/"},
                                       {u"C:\\", u"C:\\"},
                                       {u"C:\\qn\\", u"C:\\qn"}};
    // "/opt/qn//" loses both trailing separators, while "/" and "C:\\" are roots and come back
    // unchanged.
    for (const auto& c : cases) {
        plat::SetProgramFolder(c[0]);
        EXPECT_EQ(plat::ProgramFolder(), c[1]) << plat::Utf16ToUtf8(c[0]);
    }
    plat::SetProgramFolder(before);
    EXPECT_EQ(plat::ProgramFolder(), before);
}

TEST(Path, TempFoldersAreFreshAndDistinct) {
    std::u16string a = plat::MakeTempFolder(u"qnpath-");
    std::u16string b = plat::MakeTempFolder(u"qnpath-");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(plat::DirectoryExists(a));
    EXPECT_TRUE(plat::ListDirectory(a).empty());
    // rfind from position 0 can only match at the start, so a result of 0 means the folder name
    // begins with the prefix.
    EXPECT_EQ(plat::Utf16ToUtf8(plat::FileNameOf(a)).rfind("qnpath-", 0), 0u);
    // Both folders are removed so repeated runs leave nothing behind.
    plat::DeleteTree(a);
    plat::DeleteTree(b);
}

}  // namespace
