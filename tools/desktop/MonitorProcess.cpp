/*
 * Runs CABDlgApp as the body of a session thread registered as the monitor's process. Start sets
 * the folder first; the body marks m_ended when Run returns. Stop asks the app to close before
 * joining the thread.
 */
#include "tools/desktop/MonitorProcess.h"

#include "monitor/App/ABDlg.h"

namespace qndesk {

MonitorProcess::MonitorProcess(DesktopSession& session, std::u16string folder)
    : m_session(session), m_folder(std::move(folder)), m_app(std::make_unique<CABDlgApp>()) {}

MonitorProcess::~MonitorProcess() { Stop(); }

void MonitorProcess::Start() {
    m_app->SetProgramFolder(m_folder);
    m_thread = &m_session.AddProgram(u"QuillnetM-PluginMonitor.exe", [this] {
        m_app->Run();
        m_ended = true;
    });
}

void MonitorProcess::Stop() {
    if (!m_thread) return;
    // Closing the app first lets its own loop return, so the join in Stop can finish.
    m_app->RequestClose();
    m_thread->Stop();
    m_thread = nullptr;
}

ProgramThread* MonitorProcess::Thread() const {
    // Null once the app has ended by itself, even before the thread's own state shows it ended.
    return m_thread && !m_ended.load() && m_thread->Running() ? m_thread : nullptr;
}

plat::HWND MonitorProcess::MonitorWindow() const { return m_app->MonitorWindow(); }

}  // namespace qndesk
