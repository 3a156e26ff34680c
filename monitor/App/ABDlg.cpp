/*
 * Starts and ends one run of the monitor in the calling thread, through CABDlgApp::Run:
 * InitInstance does the start-up in a fixed order, runs the monitor window's modal loop, and then
 * Run always goes on to ExitInstance. The session's instance mutex is checked before anything
 * else, so a second instance touches no folder, log or font. The program folder is set next,
 * because every path below is built from it with InFolder. m_window is guarded by m_windowLock
 * because RequestClose and MonitorWindow may run on other threads while the window lives.
 */
#include "monitor/App/ABDlg.h"

#include <array>

#include "monitor/AddressBookSync/AddressSync.h"
#include "monitor/App/ProgramWindows.h"
#include "monitor/App/nullDialog.h"
#include "monitor/Files/Log.h"
#include "monitor/Compose/UI/AddressBtnDlg.h"
#include "monitor/Compose/ComposeDetect.h"
#include "monitor/Compose/ProcessInfo.h"
#include "platform/CrashHandler.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/ProcessTable.h"
#include "platform/Time.h"
#include "platform/UserStateFolder.h"
#include "platform/draw/Gdi.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

// Made under the program folder at start-up when missing; leftover replies are also cleared from
// "http".
constexpr const char16_t* kDataFolders[] = {u"http", u"account", u"temp"};
constexpr uint32_t kSwapPauseMs = 100;

struct FontPlan {
    const char16_t* face;
    int height;
    int weight;
};
// Order is the numbering: SharedFont(n) returns the font built from entry n-1.
constexpr FontPlan kSharedFonts[] = {
    {u"宋体", 12, FW_SEMIBOLD}, {u"宋体", 12, FW_NORMAL}, {u"宋体", 12, FW_SEMIBOLD},
    {u"Arial", 15, FW_NORMAL},  {u"Arial", 15, FW_SEMIBOLD}, {u"Arial", 15, FW_NORMAL},
};

// Default-constructed on first use and kept for the process; CreateSharedFonts assigns the real
// fonts in place.
std::array<Font, 6>& SharedFonts() {
    static std::array<Font, 6> fonts;
    return fonts;
}

std::u16string InFolder(std::u16string_view name) { return JoinPath(ProgramFolder(), name); }

// The error code is read into a local before the log call runs.
void LogFailed(const char16_t* format, const std::u16string& path) {
    const int code = int(GetLastError());
    WRITE_LOGF(format, path, code);
}

}  // namespace

std::u16string InstanceMutexName(uint32_t sessionId) {
    // The system keeps such names apart per session; so do we.
    return Format(u"Session\\%u\\ABDlg program.MUTEX", sessionId);
}

// Returns 0 both when the snapshot fails and when this process is not in it.
uint32_t OwnSessionId() {
    std::vector<ProcessEntry> table;
    if (!Processes().Snapshot(table)) return 0;
    const uint32_t self = CurrentProcessId();
    for (const ProcessEntry& p : table)
        if (p.pid == self) return p.sessionId;
    return 0;
}

// Example: with only Update.exe and Update.exed present, deleting Update.exeb fails and is logged,
// Update.exe becomes Update.exeb, Update.exed becomes Update.exe, and Update.exeb is deleted. If
// that last rename fails, the old updater is moved back to Update.exe.
void SwapUpdater() {
    const std::u16string a = InFolder(u"Update.exe"), d = InFolder(u"Update.exed"),
                         b = InFolder(u"Update.exeb");
    if (!FileExists(d)) return;
    if (!DeleteFile(b)) LogFailed(u"文件删除失败：%s,err:%d\r\n", b);
    Sleep(kSwapPauseMs);
    if (!MoveFile(a, b)) LogFailed(u"文件重命名失败：%s,err:%d\r\n", a);
    Sleep(kSwapPauseMs);
    if (MoveFile(d, a)) {
        if (!DeleteFile(b)) LogFailed(u"文件删除失败：%s,err:%d\r\n", b);
    } else {
        Sleep(kSwapPauseMs);
        MoveFile(b, a);  // the old updater back; nothing more to do if it fails
    }
}

bool InstallMonitorCrashHandler() {
    CrashHandlerConfig config;
    // The user's own folder: a user who is no administrator may make no file
    // in the program folder, and a dump is that user's memory.
    config.folder = UserStateFolder();
    if (config.folder.empty()) config.folder = ProgramFolder();
    config.dumpPattern = u"ABMonitor_%u.dmp";
    config.reporter = InFolder(std::u16string(u"ErrorReport") + kExecutableSuffix);
    return InstallCrashHandler(config);
}

void CreateSharedFonts() {
    auto& fonts = SharedFonts();
    for (size_t i = 0; i < fonts.size(); ++i)
        fonts[i] = Font(kSharedFonts[i].face, kSharedFonts[i].height, kSharedFonts[i].weight);
}

// Any number outside 1 to 6 yields one shared default-constructed font.
const Font& SharedFont(int number) {
    static const Font none;
    if (number < 1 || number > 6) return none;
    return SharedFonts()[size_t(number - 1)];
}

CABDlgApp::CABDlgApp() : CABDlgApp(ProgramWindows()) {}

CABDlgApp::CABDlgApp(MonitorWindowFactories windows) : m_windows(std::move(windows)) {}

// The flag is reset so that a reused app object reports only this run. InitInstance's result is
// ignored because ExitInstance undoes only what was set up and always returns 0.
int CABDlgApp::Run() {
    m_secondInstance = false;
    InitInstance();
    return ExitInstance();
}

bool CABDlgApp::InitInstance() {
    // The framework's part: the window classes and dialog templates.
    RegisterMonitorDialogTemplates();

    bool existed = false;
    // m_sessionId is -1 unless SetSessionId was called.
    const uint32_t session = m_sessionId >= 0 ? uint32_t(m_sessionId) : OwnSessionId();
    // Only a mutex that already existed marks a second instance. If Create itself fails, start-up
    // goes on.
    if (m_instance.Create(InstanceMutexName(session), &existed) && existed) {
        m_instance.Close();
        m_secondInstance = true;
        return false;
    }

    if (!m_programFolder.empty()) plat::SetProgramFolder(m_programFolder);
    for (const char16_t* name : kDataFolders) {
        const std::u16string path = InFolder(name);
        if (!DirectoryExists(path)) CreateDirectory(path);
    }
    // The log is opened before the reply cleanup and the updater swap, so their failures can be
    // logged. The flag tells ExitInstance whether to close it.
    OpenLog();
    m_logOpened = true;
    RemoveLeftReplies(InFolder(u"http"));
    SwapUpdater();
    CreateSharedFonts();
    if (m_crashHandler) InstallMonitorCrashHandler();
    // A run in a process that ran the monitor before looks at the desktop anew.
    ResetComposeDetection();
    ResetProcessNameCache();

    nullDialog monitor(m_windows);
    if (monitor.MakeWindow()) {
        {
            // The window is published before m_closeRequested is read. A RequestClose that came
            // earlier leaves the flag set, and a later one finds m_window and posts WM_CLOSE
            // itself, so neither order is missed.
            std::lock_guard<std::mutex> lock(m_windowLock);
            m_window = monitor.GetSafeHwnd();
        }
        if (m_closeRequested) PostMessage(m_window, WM_CLOSE);
        monitor.RunModalLoop();
        std::lock_guard<std::mutex> lock(m_windowLock);
        // Cleared under the lock once the loop ends, so MonitorWindow returns null and
        // RequestClose posts nothing to a dead window.
        m_window = nullptr;
    }
    monitor.DestroyWindow();
    return false;  // no loop of the framework's own: straight to the exit processing
}

int CABDlgApp::ExitInstance() {
    CloseAllButtons();
    if (m_logOpened) CloseLog();
    m_logOpened = false;
    m_instance.Close();
    // Cleared so that a later Run in the same process is not closed as soon as its window exists.
    m_closeRequested = false;
    return 0;
}

void CABDlgApp::RequestClose() {
    std::lock_guard<std::mutex> lock(m_windowLock);
    m_closeRequested = true;
    if (m_window) PostMessage(m_window, WM_CLOSE);
}

HWND CABDlgApp::MonitorWindow() const {
    std::lock_guard<std::mutex> lock(m_windowLock);
    return m_window;
}
