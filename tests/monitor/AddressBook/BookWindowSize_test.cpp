// The address book window's size: each user's own, with what an older version
// left in the program folder read while the user has saved none.
#include "monitor/AddressBook/BookWindowSize.h"

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/UserStateFolder.h"
#include "support/TestFolder.h"

namespace {

class BookWindowSizeTest : public ::testing::Test {
protected:
    std::u16string ProgramSysconfig() const { return m_folder.Join(u"sysconfig.ini"); }
    void OlderVersionLeft(const char16_t* cx, const char16_t* cy) const {
        plat::WritePrivateProfileString(u"winsize", u"cx", cx, ProgramSysconfig());
        plat::WritePrivateProfileString(u"winsize", u"cy", cy, ProgramSysconfig());
    }
    qntest::TestFolder m_folder;
};

TEST_F(BookWindowSizeTest, IsSavedInTheUsersOwnFolderAndNotInTheProgramFolder) {
    const std::u16string own = plat::UserStateFolder();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(plat::FolderOf(BookWindowSizePath()), own);
    ASSERT_TRUE(SaveBookWindowSize(1300, 820));
    EXPECT_EQ(plat::GetPrivateProfileInt(u"winsize", u"cx", 0, BookWindowSizePath()), 1300);
    EXPECT_EQ(plat::GetPrivateProfileInt(u"winsize", u"cy", 0, BookWindowSizePath()), 820);
    EXPECT_FALSE(plat::FileExists(ProgramSysconfig()));
    const BookWindowSize size = ReadBookWindowSize(1020, 644);
    EXPECT_EQ(size.cx, 1300);
    EXPECT_EQ(size.cy, 820);
}

TEST_F(BookWindowSizeTest, AnOlderVersionsSizeCountsUntilTheUserSavesOne) {
    BookWindowSize size = ReadBookWindowSize(1020, 644);
    EXPECT_EQ(size.cx, 1020);  // nothing anywhere: the defaults
    EXPECT_EQ(size.cy, 644);
    OlderVersionLeft(u"1200", u"700");
    size = ReadBookWindowSize(1020, 644);
    EXPECT_EQ(size.cx, 1200);
    EXPECT_EQ(size.cy, 700);
    ASSERT_TRUE(SaveBookWindowSize(1400, 900));
    size = ReadBookWindowSize(1020, 644);
    EXPECT_EQ(size.cx, 1400);
    EXPECT_EQ(size.cy, 900);
    // The program folder's file is left as the older version wrote it.
    EXPECT_EQ(plat::GetPrivateProfileInt(u"winsize", u"cx", 0, ProgramSysconfig()), 1200);
}

}  // namespace
