// The monitor program on the simulated desktop: its start-up (CABDlgApp, the
// same code as QuillnetM-PluginMonitor's main) on a thread of its own, as the
// simulated process "QuillnetM-PluginMonitor.exe", on a given program folder.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tools/desktop/DesktopSession.h"

class CABDlgApp;

namespace qndesk {

class MonitorProcess {
public:
    MonitorProcess(DesktopSession& session, std::u16string folder);
    ~MonitorProcess();
    MonitorProcess(const MonitorProcess&) = delete;
    MonitorProcess& operator=(const MonitorProcess&) = delete;

    // Starts the monitor; it runs until Stop or until it ends by itself.
    void Start();
    // Ends it as WM_AB_QUIT would, and waits for its thread.
    void Stop();
    // Its thread while it runs, null otherwise.
    ProgramThread* Thread() const;
    plat::HWND MonitorWindow() const;

private:
    DesktopSession& m_session;
    std::u16string m_folder;
    std::unique_ptr<CABDlgApp> m_app;
    ProgramThread* m_thread = nullptr;
    std::atomic<bool> m_ended{false};
};

}  // namespace qndesk
