// Process names through their cache, product versions, Outlook's path.
#include <future>
#include <thread>

#include "support/DetectTestSupport.h"
#include "monitor/Compose/HotKey.h"
#include "platform/window/TestDesktop.h"
#include "platform/Sync.h"

using namespace plat;
using qntest::DetectTest;

TEST_F(DetectTest, ProcessNamesComeFromOneSnapshotFor120Seconds) {
    struct Counting : ProcessSource {
        ProcessSource* inner;
        int snapshots = 0;
        bool Snapshot(std::vector<ProcessEntry>& out) override {
            ++snapshots;
            return inner->Snapshot(out);
        }
    } counting;
    counting.inner = &desk.Processes().Table();
    SetProcessSource(&counting);

    mailprog::ComposeWindow w = desk.Outlook();
    EXPECT_EQ(GetProcessName(w.top), u"OUTLOOK.EXE");
    EXPECT_EQ(GetProcessName(w.anchor), u"OUTLOOK.EXE");
    EXPECT_EQ(counting.snapshots, 1);
    EXPECT_EQ(LogCount("OUTLOOK.EXE GetProcessName2\r\n"), 1u);
    EXPECT_EQ(LogCount("OUTLOOK.EXE GetProcessName1\r\n"), 1u);

    AdvanceClock(119999);
    GetProcessName(w.top);
    EXPECT_EQ(counting.snapshots, 1);
    AdvanceClock(1);
    GetProcessName(w.top);
    EXPECT_EQ(counting.snapshots, 2);

    // A process that came after the fill is looked up afresh.
    mailprog::ComposeWindow fox = desk.Foxmail7();
    EXPECT_EQ(GetProcessName(fox.top), u"Foxmail.exe");
    EXPECT_EQ(counting.snapshots, 3);

    // The monitor's own windows belong to its own process.
    Window own;
    HWND h = own.CreateEx(0, u"#32770", u"AB_NULLDLG", WS_POPUP, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(GetProcessName(h), u"QuillnetM-PluginMonitor.exe");
    SetProcessSource(&desk.Processes().Table());
}

TEST_F(DetectTest, ProcessNameFailuresGiveAnEmptyName) {
    mailprog::ComposeWindow w = desk.Outlook();
    desk.Processes().Table().SetFailing(true);
    EXPECT_EQ(GetProcessName(w.top), u"");
    desk.Processes().Table().SetFailing(false);
    desk.Processes().Table().Clear();
    EXPECT_EQ(GetProcessName(w.top), u"");
    EXPECT_TRUE(LogHas("Process32First fail:18\r\n"));
    EXPECT_EQ(GetProcessName(nullptr), u"");
}

#if QN_SIM_DESKTOP
#include "platform/testing/sim/SimPrograms.h"

// Each failing step of reading a version resource, and the App Paths value's
// forms: played with the simulated desktop's resources and registry.
TEST_F(DetectTest, ProductVersionsAreLoggedAndEachFailureNamesItsStep) {
    SetVersionResource(u"OUTLOOK.EXE", {15, 0, 4420, 1017}, true, VersionFailure::None,
                       {15, 9, 9, 9});
    EXPECT_EQ(GetProductMajorVersion(u"OUTLOOK.EXE"), 15);
    EXPECT_TRUE(LogHas("OUTLOOK.EXE version : 15.0.4420.1017 \r\n"));

    struct Case {
        VersionFailure step;
        const char* line;
    };
    for (const Case& c : {Case{VersionFailure::Size, "GetFileVersionInfoSize failed\r\n"},
                          Case{VersionFailure::Read, "GetFileVersionInfo failed\r\n"},
                          Case{VersionFailure::Query, "VerQueryValue failed\r\n"}}) {
        SetVersionResource(u"X.EXE", {16}, true, c.step);
        EXPECT_EQ(GetProductMajorVersion(u"X.EXE"), 0);
        EXPECT_EQ(LogCount(c.line), 1u) << c.line;
    }
}

TEST_F(DetectTest, OutlooksPathComesFromItsAppPathsFolder) {
    const char16_t* key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";
    EXPECT_EQ(FindOutlookPath(), u"");
    struct Case {
        const char16_t* value;
        const char16_t* path;
    };
    const Case kCases[] = {
        {u"C:\\Office15\\", u"C:\\Office15\\OUTLOOK.EXE"},
        {u"\"C:\\Office15\\", u"C:\\Office15\\OUTLOOK.EXE"},
        {u"\"C:\\Office15\\\"", u"C:\\Office15\\OUTLOOK.EXE"},
        {u"C:\\Office15\\OUTLOOK.EXE", u"C:\\Office15\\OUTLOOK.EXE"},
        // A folder without its trailing backslash is kept whole.
        {u"C:\\Program Files\\Office15", u"C:\\Program Files\\Office15\\OUTLOOK.EXE"},
        {u"\\Office", u"\\Office\\OUTLOOK.EXE"},
    };
    for (const Case& c : kCases) {
        SetRegistryString(HKEY_LOCAL_MACHINE, key, u"Path", c.value);
        EXPECT_EQ(FindOutlookPath(), c.path) << Utf16ToUtf8(c.value);
    }
    SetRegistryString(HKEY_LOCAL_MACHINE, key, u"Path", std::u16string(1100, u'x'));
    EXPECT_EQ(FindOutlookPath(), u"");  // longer than 2,048 bytes
}
#endif
