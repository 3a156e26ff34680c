// The monitor's tests: a program folder with the installed skin, the mail
// programs' desktop on the hand-driven clock, and stand-ins for the login and
// address book windows that the monitor window makes through its factories.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "monitor/Contracts/MonitorLink.h"
#include "monitor/Compose/ComposeDetect.h"
#include "monitor/Compose/ProcessInfo.h"
#include "platform/window/TestDesktop.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/window/Clock.h"
#include "platform/testing/sim/SimPrograms.h"
#include "platform/window/Window.h"
#include "platform/window/KeyState.h"
#include "support/DesktopTestSupport.h"
#include "support/TestFolder.h"
#include "support/fixtures/MailPrograms.h"

namespace qntest {

// What the stand-in windows were asked to do.
struct WindowJournal {
    // Each count goes up once per matching call on a fake window. Every window made by the same
    // factory shares one journal.
    int made = 0;
    int closed = 0;
    int signIns = 0;
    int shown = 0;
    bool autoLogin = false;
    // When set, MakeWindow fails before anything is counted.
    bool failMake = false;
    // Only the last values passed to SetAccount are kept.
    std::u16string account, password;
    plat::HWND anchor = nullptr;
    ClientKind kind = ClientKind::None;
};

class FakeLoginWindow : public CLoginWindow {
public:
    explicit FakeLoginWindow(std::shared_ptr<WindowJournal> j) : m_journal(std::move(j)) {}
    // made counts every attempt that gets past failMake, whether or not CreateEx then succeeds.
    // "#32770" is the dialog window class.
    bool MakeWindow() override {
        if (m_journal->failMake) return false;
        ++m_journal->made;
        return window.CreateEx(0, u"#32770", u"Quillnet通讯录同步插件", plat::WS_POPUP, 400, 300,
                               330, 230, nullptr) != nullptr;
    }
    plat::HWND Handle() const override { return window.Handle(); }
    // Answers whatever the test put in autoLogin.
    bool IsAutoLogin() const override { return m_journal->autoLogin; }
    void StartSignIn() override { ++m_journal->signIns; }
    // Counts first, then destroys the window.
    void CloseOwned() override {
        ++m_journal->closed;
        window.DestroyWindow();
    }
    ScriptedWindow window;

private:
    std::shared_ptr<WindowJournal> m_journal;
};

class FakeBookWindow : public CBookWindow {
public:
    explicit FakeBookWindow(std::shared_ptr<WindowJournal> j) : m_journal(std::move(j)) {}
    bool MakeWindow() override {
        if (m_journal->failMake) return false;
        ++m_journal->made;
        return window.CreateEx(0, u"#32770", u"Quillnet企业邮箱通讯录", plat::WS_POPUP, 100, 100,
                               1020, 644, nullptr) != nullptr;
    }
    plat::HWND Handle() const override { return window.Handle(); }
    // Keeps only the latest account and password.
    void SetAccount(const std::u16string& account, const std::u16string& password) override {
        m_journal->account = account;
        m_journal->password = password;
    }
    void SetComposeTarget(const ComposeTarget& target) override {
        m_journal->anchor = target.anchor;
        m_journal->kind = target.kind;
    }
    // Counts the call, then shows the window.
    void ShowBook() override {
        ++m_journal->shown;
        plat::ShowWindow(window.Handle(), plat::SW_SHOW);
    }
    void CloseOwned() override {
        ++m_journal->closed;
        window.DestroyWindow();
    }
    ScriptedWindow window;

private:
    std::shared_ptr<WindowJournal> m_journal;
};

// Creates the target folder first, then copies each name ListDirectory gives.
inline void CopyFolderFiles(const std::u16string& from, const std::u16string& to) {
    plat::CreateDirectories(to);
    for (const auto& name : plat::ListDirectory(from))
        plat::CopyFile(plat::JoinPath(from, name), plat::JoinPath(to, name), false);
}

class MonitorTest : public ::testing::Test {
protected:
    // openLog goes to the TestFolder. folder is constructed before this body runs, so the copies
    // below have a place to go.
    explicit MonitorTest(bool openLog = true) : folder(openLog) {
        const std::u16string installed = plat::Utf8ToUtf16(QN_PROGRAM_DIR);
        CopyFolderFiles(plat::JoinPath(installed, u"skin"), folder.Join(u"skin"));
        CopyFolderFiles(plat::JoinPath(installed, u"res"), folder.Join(u"res"));
        plat::SetIdleHook([] { return false; });
        plat::ResetKeyState();
        // Earlier launches are cleared and the shell is told not to start programs, so a test can
        // read what would have been launched.
        plat::ClearShellLaunches();
        plat::SetShellStartsPrograms(false);
        // Compose detection and the process name cache are reset here and again in the destructor,
        // so none of their state passes between tests.
        ResetComposeDetection();
        ResetProcessNameCache();
    }
    ~MonitorTest() override {
        // Puts back the defaults that the constructor changed.
        plat::SetIdleHook({});
        plat::SetShellStartsPrograms(true);
        ResetComposeDetection();
        ResetProcessNameCache();
    }

    // Each factory holds its own copy of the journal pointer, so windows made later keep the
    // journal alive. The CMonitorLink argument is ignored.
    MonitorWindowFactories Factories() {
        return {[j = login](CMonitorLink&) { return std::make_unique<FakeLoginWindow>(j); },
                [j = book](CMonitorLink&) { return std::make_unique<FakeBookWindow>(j); }};
    }

    void SysConfig(const char16_t* section, const char16_t* key, const char16_t* value) {
        // Writes into sysconfig.ini in the test's folder.
        plat::WritePrivateProfileString(section, key, value, folder.Join(u"sysconfig.ini"));
    }
    void ServerIni(const char16_t* section, const char16_t* key, const char16_t* value) {
        folder.ServerIni(section, key, value);
    }
    size_t LogCount(const std::string& text) const { return folder.LogCount(text); }

public:
    static void Pump() { plat::PumpWaitingMessages(); }
    // Moves the clock on in steps of 10 ms, so that every timer runs as often
    // as it would.
    static void Advance(uint64_t ms) {
        Pump();
        for (uint64_t t = 0; t < ms; t += 10) {
            plat::AdvanceClock(std::min<uint64_t>(10, ms - t));
            Pump();
        }
    }

    static std::u16string ScreenshotPath(std::u16string_view name) {
        // The folder under the build folder is created if needed, and the returned path lies in
        // it.
        std::u16string dir = plat::JoinPath(
            {plat::Utf8ToUtf16(QN_BINARY_DIR), u"screenshots", u"monitor"});
        plat::CreateDirectories(dir);
        return plat::JoinPath(dir, name);
    }

protected:
    TestFolder folder;
    qnfix::MailDesktop desk;
    // Shared with every fake window the factories make.
    std::shared_ptr<WindowJournal> login = std::make_shared<WindowJournal>();
    std::shared_ptr<WindowJournal> book = std::make_shared<WindowJournal>();
};

}  // namespace qntest
