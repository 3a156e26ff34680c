// The updater's starts: the address book's "检查更新" and, as a real program,
// the stand-in that notes how it was started. The shell's starts are read
// from the simulated desktop's record.
#if QN_SIM_DESKTOP
#include <algorithm>

#include <gtest/gtest.h>

#include "monitor/Files/Updater.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/testing/sim/SimPrograms.h"
#include "support/TestFolder.h"

using namespace plat;

namespace {

// Each test starts with no recorded shell launches and with the simulated shell only recording
// launches rather than starting them. The destructor turns real starting back on.
class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest() {
        ClearShellLaunches();
        SetShellStartsPrograms(false);
    }
    ~UpdaterTest() override { SetShellStartsPrograms(true); }

    qntest::TestFolder folder;
};

// With no updater program present, CheckForUpdates returns false but has still made one "open"
// launch. That launch names the Update program in the folder, passes "0" and gives no working
// directory, and one "ShellExecute" line is logged.
TEST_F(UpdaterTest, CheckForUpdatesLogsAndStartsTheUpdaterWithZero) {
    EXPECT_FALSE(CheckForUpdates()) << "no updater in the program folder";
    std::vector<ShellLaunch> launches = ShellLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].verb, u"open");
    EXPECT_EQ(launches[0].file, folder.Join(std::u16string(u"Update") + kExecutableSuffix));
    EXPECT_EQ(launches[0].parameters, u"0");
    EXPECT_EQ(launches[0].directory, u"");
    EXPECT_EQ(folder.LogCount("ShellExecute\r\n"), 1u);
}

TEST_F(UpdaterTest, TheStandInNotesItsStartInUpdateLog) {
    const std::u16string name = std::u16string(u"Update") + kExecutableSuffix;
    ASSERT_TRUE(CopyFile(JoinPath(Utf8ToUtf16(QN_PROGRAM_DIR), name), folder.Join(name), false));
    MakeExecutable(folder.Join(name));
    folder.ServerIni(u"AUTOCHECKUPDATE", u"IsAuto", u"2");
    SetShellStartsPrograms(true);
    StartAutomaticUpdateCheck();
    std::string log;
    for (int i = 0; i < 500 && log.find('\n') == std::string::npos; ++i) {
        ReadFile(folder.Join(u"Update.log"), log);
        if (log.find('\n') == std::string::npos) Sleep(10);
    }
    // "YYYY-MM-DD hh:mm:ss <program> 16"
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.substr(log.size() - 4), " 16\n") << log;
    EXPECT_NE(log.find(Utf16ToUtf8(folder.Join(name))), std::string::npos) << log;
    // Index 4 is the dash after the year and index 13 is the colon after the hour, matching
    // "YYYY-MM-DD hh:mm:ss".
    EXPECT_EQ(log[4], '-');
    EXPECT_EQ(log[13], ':');
}

}  // namespace

#endif  // QN_SIM_DESKTOP
