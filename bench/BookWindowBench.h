// What the address book window's benchmarks share: a monitor that does
// nothing for the window to talk to, and the skin copied into a program folder.
#pragma once

#include <string>

#include "monitor/Contracts/MonitorLink.h"
#include "platform/File.h"
#include "platform/Path.h"

namespace benchbook {

class IdleMonitor : public CMonitorLink {
public:
    plat::HWND MonitorWindow() override { return nullptr; }
    void SetSignInValues(const SignInValues&) override {}
    void SaveLoginOnceAccepted(const LoginToSave&) override {}
    void SyncPersonal() override {}
    void LoginWindowClosed() override {}
    void ClearBookRequested() override {}
    bool IsSyncProgressVisible() override { return false; }
    void CancelSyncProgress() override {}
    void BringSyncProgressToFront() override {}
    void ShowAboutBox(plat::HWND) override {}
    void CloseAboutBox() override {}
};

inline void CopyFolder(const std::u16string& from, const std::u16string& to) {
    plat::CreateDirectories(to);
    for (const auto& name : plat::ListDirectory(from))
        plat::CopyFile(plat::JoinPath(from, name), plat::JoinPath(to, name), false);
}

}  // namespace benchbook
