// Start-up of the monitor program: one instance per user session, the data
// folders, the log, the swap of a downloaded updater, the shared fonts, the
// crash handler, then the hidden monitor window (nullDialog) in its modal loop
// until CloseAll ends it, and the exit processing.
//
// How to run the monitor (main.cpp does exactly this; the desktop session and
// the tests do the same on a thread of their own):
//
//     CABDlgApp app;                          // the program's own windows
//     app.SetProgramFolder(u"/some/folder");  // optional; default: the executable's folder
//     app.SetSessionId(2);                    // optional; default: this process's session
//     int exitCode = app.Run();               // returns when the monitor ends
//
// The program folder is process-wide (plat::ProgramFolder): Run sets it before
// anything reads it, and every path of the monitor is built from it.
//
// - Run owns the calling thread until the monitor window's modal loop ends:
//   every window of the monitor belongs to that thread, and its timers are
//   those of the desktop's clock (real or hand-driven).
// - A second start in the same session returns at once with 0, having shown,
//   logged and touched nothing (SecondInstance() then tells so). The session
//   is the one given with SetSessionId, else the one of this process in the
//   process table in force.
// - RequestClose() may be called from any thread at any time: the monitor ends
//   as on WM_AB_QUIT (CloseAll, log closed). Called before the window exists,
//   the monitor ends as soon as it has been made.
// - Run never calls exit() and installs no signal handler of its own. The
//   crash handler (process-wide: it writes "ABMonitor_%u.dmp" and starts the
//   crash reporter) is installed in its place in the start-up only when asked
//   for with SetInstallCrashHandler(true), as main does; a host keeps its own.
// - Everything Run sets up it takes down again (the instance mutex, the log,
//   the address buttons, the worker thread, the hot key), so a later Run in
//   the same process starts afresh.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "monitor/Contracts/MonitorLink.h"
#include "platform/Sync.h"
#include "platform/window/Window.h"

namespace plat {
class Font;
}

// The name of the single-instance mutex of a session ("ABDlg program.MUTEX" in
// the session's own namespace).
std::u16string InstanceMutexName(uint32_t sessionId);
// The session of this process as the process table in force tells it (0 when
// this process is not listed).
uint32_t OwnSessionId();

// Updater swap: a downloaded "Update.exed" in the program folder replaces
// "Update.exe", through "Update.exeb". Logs each failed step.
void SwapUpdater();

// The crash handler of the monitor: "ABMonitor_%u.dmp" in the user's state
// folder (the program folder when the user has none), then the crash reporter
// "ErrorReport" of the program folder started with the dump's name, in the
// dump's folder.
bool InstallMonitorCrashHandler();

// The six shared fonts, by number 1 to 6 ("宋体" 12 semi-bold, normal,
// semi-bold; "Arial" 15 normal, semi-bold, normal). Made once per process.
void CreateSharedFonts();
const plat::Font& SharedFont(int number);

class CABDlgApp {
public:
    // The windows the monitor window creates: ProgramWindows() by default.
    CABDlgApp();
    explicit CABDlgApp(MonitorWindowFactories windows);
    CABDlgApp(const CABDlgApp&) = delete;
    CABDlgApp& operator=(const CABDlgApp&) = delete;

    void SetProgramFolder(std::u16string folder) { m_programFolder = std::move(folder); }
    void SetInstallCrashHandler(bool on) { m_crashHandler = on; }
    void SetSessionId(uint32_t sessionId) { m_sessionId = int64_t(sessionId); }

    // The start-up, the monitor window's modal loop and the exit processing;
    // returns the program's exit code.
    int Run();
    // Ends a running (or starting) monitor as CloseAll does. Any thread.
    void RequestClose();

    bool SecondInstance() const { return m_secondInstance; }
    // The monitor window while it runs (null before and after).
    plat::HWND MonitorWindow() const;

private:
    // The start-up steps up to the modal loop and the loop itself; false for a
    // second instance (nothing was started).
    bool InitInstance();
    int ExitInstance();

    MonitorWindowFactories m_windows;
    std::u16string m_programFolder;
    bool m_crashHandler = false;
    int64_t m_sessionId = -1;  // -1: this process's
    plat::NamedMutex m_instance;
    bool m_secondInstance = false;
    bool m_logOpened = false;
    std::atomic<bool> m_closeRequested{false};
    mutable std::mutex m_windowLock;
    plat::HWND m_window = nullptr;
};
