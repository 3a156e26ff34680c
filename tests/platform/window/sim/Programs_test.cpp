// Process snapshots, version resources, the registry and the shell's "open".
#include <fstream>

#include "support/DesktopTestSupport.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ShellExecute.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/testing/sim/SimPrograms.h"

using namespace plat;
using qntest::DesktopTest;

TEST_F(DesktopTest, SnapshotsListTheSimulatedProcessesWithTheMonitorItself) {
    SimDesktopProcesses procs;
    // Add returns the simulated process id, which the snapshot reports back.
    uint32_t outlook = procs.Add(u"OUTLOOK.EXE", 2, u"alice");
    ProcessSnapshot snap;
    ASSERT_TRUE(snap.Take());
    ProcessEntry e;
    // The monitor's own process is always listed first, under the current process id.
    ASSERT_TRUE(snap.First(e));
    EXPECT_EQ(e.exeName, u"QuillnetM-PluginMonitor.exe");
    EXPECT_EQ(e.pid, CurrentProcessId());
    ASSERT_TRUE(snap.Next(e));
    EXPECT_EQ(e.pid, outlook);
    EXPECT_EQ(e.sessionId, 2u);
    EXPECT_EQ(e.user, u"alice");
    // Stepping past the last entry fails and sets kErrorNoMoreFiles.
    EXPECT_FALSE(snap.Next(e));
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);

    // While the table is failing, Take fails, and the snapshot it left behind gives no first entry
    // either.
    procs.Table().SetFailing(true);
    EXPECT_FALSE(snap.Take());
    EXPECT_FALSE(snap.First(e));
    procs.Table().SetFailing(false);
    // Clear also removes the monitor's own entry, so Take succeeds on an empty table and First
    // reports kErrorNoMoreFiles.
    procs.Table().Clear();
    ASSERT_TRUE(snap.Take());
    EXPECT_FALSE(snap.First(e));
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
}

TEST_F(DesktopTest, VersionResourcesResolveBareNamesOnlyOnTheSearchPathAndFailStepByStep) {
    // Registered under a full path, with {15, 0, 4420, 1017} as the product version and {15, 1, 2,
    // 3} as the file version.
    SetVersionResource(u"C:\\Office\\OUTLOOK.EXE", {15, 0, 4420, 1017}, false, VersionFailure::None,
                       {15, 1, 2, 3});
    EXPECT_EQ(GetFileVersionInfoSize(u"OUTLOOK.EXE"), 0u);  // not on the search path
    // Paths are matched without regard to case.
    ASSERT_GT(GetFileVersionInfoSize(u"c:\\office\\outlook.exe"), 0u);
    std::vector<uint8_t> block;
    ASSERT_TRUE(GetFileVersionInfo(u"C:\\Office\\OUTLOOK.EXE", block));
    VS_FIXEDFILEINFO info;
    ASSERT_TRUE(VerQueryValue(block, u"\\", info));
    // Each pair of version parts is packed as high << 16 | low. 15.0 gives 15 << 16 = 983040, and
    // 4420.1017 gives 4420 << 16 | 1017.
    EXPECT_EQ(info.dwProductVersionMS, (15u << 16) | 0u);
    EXPECT_EQ(info.dwProductVersionLS, (4420u << 16) | 1017u);
    // The file version comes from the last argument: 15.1 gives (15 << 16) | 1.
    EXPECT_EQ(info.dwFileVersionMS, (15u << 16) | 1u);

    SetVersionResource(u"WINWORD.EXE", {11, 0, 0, 0});
    EXPECT_GT(GetFileVersionInfoSize(u"WINWORD.EXE"), 0u);
    // Each failure mode breaks one step. Size makes the size 0. Read reports a size but fails the
    // read. Query reads the block but fails VerQueryValue.
    SetVersionResource(u"A.EXE", {1}, true, VersionFailure::Size);
    SetVersionResource(u"B.EXE", {1}, true, VersionFailure::Read);
    SetVersionResource(u"C.EXE", {1}, true, VersionFailure::Query);
    EXPECT_EQ(GetFileVersionInfoSize(u"A.EXE"), 0u);
    EXPECT_GT(GetFileVersionInfoSize(u"B.EXE"), 0u);
    EXPECT_FALSE(GetFileVersionInfo(u"B.EXE", block));
    ASSERT_TRUE(GetFileVersionInfo(u"C.EXE", block));
    EXPECT_FALSE(VerQueryValue(block, u"\\", info));
    // Clearing the resources removes every registered one, including WINWORD.EXE.
    ClearVersionResources();
    EXPECT_EQ(GetFileVersionInfoSize(u"WINWORD.EXE"), 0u);
}

TEST_F(DesktopTest, RegistryValuesAreReadWithinTheirSizeLimit) {
    const char16_t* key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";
    HKEY h = nullptr;
    // The key does not exist until a value is set.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, h), ERROR_FILE_NOT_FOUND);
    SetRegistryString(HKEY_LOCAL_MACHINE, key, u"Path", u"C:\\Office\\");
    // The value was set under HKLM only, so the same path under HKCU is not found.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, h), ERROR_FILE_NOT_FOUND);
    // Key paths are matched without regard to case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, ToLower(key), 0, KEY_READ, h), ERROR_SUCCESS);
    std::u16string v;
    // Value names are matched without regard to case too, and 2048 is enough to hold the value.
    EXPECT_EQ(RegQueryStringValue(h, u"path", v, 2048), ERROR_SUCCESS);
    EXPECT_EQ(v, u"C:\\Office\\");
    // A limit of 10 is too small for this value, so the query gives ERROR_MORE_DATA.
    EXPECT_EQ(RegQueryStringValue(h, u"Path", v, 10), ERROR_MORE_DATA);
    EXPECT_EQ(RegQueryStringValue(h, u"Other", v, 2048), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
}

TEST_F(DesktopTest, ShellOpenRecordsEveryRequestAndStartsExecutables) {
    std::u16string dir = MakeTempFolder(u"qnshell-");
    std::u16string script = JoinPath(dir, u"Update.exe");
    std::u16string marker = JoinPath(dir, u"ran.txt");
    // The ".exe" is a shell script. It writes its first argument to a temporary file, then renames
    // that file, so the marker appears only once it is complete.
    ASSERT_TRUE(WriteFile(script, "#!/bin/sh\necho \"$1\" > \"" + NativePath(marker) +
                                      ".tmp\"\nmv \"" + NativePath(marker) + ".tmp\" \"" +
                                      NativePath(marker) + "\"\n"));
    ASSERT_EQ(::system(("chmod +x '" + NativePath(script) + "'").c_str()), 0);

    // Success is a return value above 32.
    EXPECT_GT(ShellExecute(nullptr, u"open", script, u"16", u"", SW_SHOWNORMAL), 32);
    // A missing program gives 2, yet the request is still recorded.
    EXPECT_EQ(ShellExecute(nullptr, u"open", JoinPath(dir, u"missing.exe"), u"", u"", SW_SHOW), 2);
    auto launches = ShellLaunches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].verb, u"open");
    EXPECT_EQ(launches[0].parameters, u"16");
    EXPECT_EQ(launches[0].show, SW_SHOWNORMAL);
    EXPECT_TRUE(launches[0].started);
    EXPECT_FALSE(launches[1].started);
    // The started program is a real process: wait (bounded) for what it writes.
    std::string out;
    // ReadFile fails until the rename has happened. The wait is bounded at 500 × 10 = 5000.
    for (int i = 0; i < 500 && !ReadFile(marker, out); ++i) Sleep(10);
    EXPECT_EQ(out, "16\n");

    // With starting turned off, ShellExecute still reports success and records the request, but
    // starts nothing.
    SetShellStartsPrograms(false);
    EXPECT_GT(ShellExecute(nullptr, u"open", script, u"", u"", SW_SHOW), 32);
    EXPECT_FALSE(ShellLaunches().back().started);
    DeleteTree(dir);
}
