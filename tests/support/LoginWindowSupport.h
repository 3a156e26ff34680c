// The login and server settings windows on the simulated desktop against
// mailsim: a program folder with the skin and the templates, the hand-driven
// clock, a stand-in for the monitor window, and the user's hands on the
// windows' controls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/window/TestDesktop.h"
#include "monitor/Account/SavedLogins.h"
#include "monitor/Account/UI/loginDialog.h"
#include "monitor/Mail/MailboxMatch.h"
#include "support/AccountSupport.h"
#include "support/ControlsTestSupport.h"

namespace logintest {

using qntest::ControlsTest;

// What the monitor window is told by the login window.
struct StandInMonitor : CMonitorLink {
    // Each SetSignInValues call is appended here in call order, so a test can check the last
    // values sent and how many times they were sent.
    std::vector<SignInValues> values;
    // Counts SyncPersonal calls. The count goes up before onSync runs, so the callback already
    // sees the new number.
    int syncs = 0;
    int closed = 0;
    std::function<void()> onSync;  // runs inside SyncPersonal

    plat::HWND MonitorWindow() override { return nullptr; }
    void LoginWindowClosed() override { ++closed; }
    void ClearBookRequested() override {}
    bool IsSyncProgressVisible() override { return false; }
    void CancelSyncProgress() override {}
    void BringSyncProgressToFront() override {}
    void ShowAboutBox(plat::HWND) override {}
    void CloseAboutBox() override {}
    void SetSignInValues(const SignInValues& v) override { values.push_back(v); }
    void SaveLoginOnceAccepted(const LoginToSave& l) override { waiting.push_back(l); }
    // Logins passed to SaveLoginOnceAccepted, kept in call order. Nothing here saves them
    // anywhere.
    std::vector<LoginToSave> waiting;
    void SyncPersonal() override {
        ++syncs;
        if (onSync) onSync();
    }
};

constexpr int64_t kNow = 1700000000;

class LoginWindowTest : public accounttest::SimTest {
protected:
    void SetUp() override {
        // The base setup runs first. The pop3 port below is read from Sim() after it.
        SimTest::SetUp();
        UseSimServers();
        m_folder.SetServer(u"MailHost", u"mail.quillnet.test");
        m_folder.SetServer(u"MailPort", u"8080");
        const std::u16string installed = plat::Utf8ToUtf16(QN_PROGRAM_DIR);
        // The installed skin and res folders are copied into the test's own program folder, so the
        // window finds them there.
        qntest::CopyFolder(plat::JoinPath(installed, u"skin"), m_folder.Join(u"skin"));
        qntest::CopyFolder(plat::JoinPath(installed, u"res"), m_folder.Join(u"res"));
        // The clock is set by hand to 1000 and moves only when the test moves it.
        plat::SetManualClock(1000);
        plat::SetIdleHook([] { return false; });
        plat::ResetKeyState();
        // A fixed cursor position, so that every test starts with the pointer in the same place.
        plat::SetCursorPos(1900, 1070);
        m_link.ports.pop = accounttest::Sim().Port("pop3");
        SetServerType(0);
    }
    void TearDown() override {
        // The window is destroyed before the desktop is reset.
        m_window.reset();
        plat::ResetDesktop();
        plat::ResetKeyState();
    }

    // Each call builds a new window and drops the one from any earlier call. The clock handed to
    // it always answers kNow, so the times the window reads are the same in every run. If
    // MakeWindow fails, EXPECT_TRUE records the failure, but the window is still shown and
    // returned.
    loginDialog& Open() {
        m_window = std::make_unique<loginDialog>(m_monitor);
        m_window->SetLink(m_link);
        m_window->SetClock([] { return kNow; });
        EXPECT_TRUE(m_window->MakeWindow());
        plat::ShowWindow(W(), plat::SW_SHOW);
        ControlsTest::Pump();
        return *m_window;
    }
    plat::HWND W() const { return m_window->Handle(); }
    plat::HWND AccountEdit() const { return m_window->AccountBox().Edit().GetSafeHwnd(); }
    plat::HWND PasswordEdit() const { return m_window->PasswordBox().GetSafeHwnd(); }
    CExControl& Control(int id) const { return *m_window->GetControl(id); }

    // Clicks the middle of the control's rectangle: a control at x 20 with width 60 is clicked at
    // x 50.
    void ClickControl(plat::HWND frame, const CExControl& c) {
        ControlsTest::Click(frame, c.m_x + c.m_width / 2, c.m_y + c.m_height / 2);
    }
    void ClickControl(int id) { ClickControl(W(), Control(id)); }
    // The arrow is clicked 12 pixels inside the right edge of the account box, at half its height.
    void ClickArrow() {
        plat::RECT r;
        plat::GetClientRect(m_window->AccountBox().GetSafeHwnd(), r);
        ControlsTest::Click(m_window->AccountBox().GetSafeHwnd(), r.right - 12, r.bottom / 2);
    }
    // A row of the open account list, on its text or on its delete mark.
    void ClickRow(int row, bool deleteMark = false) {
        CComboxList* list = m_window->AccountBox().List();
        ASSERT_NE(list, nullptr);
        plat::RECT r;
        plat::GetClientRect(list->GetSafeHwnd(), r);
        // Row 2 is clicked at 1 + 2 × kRowHeight + kRowHeight / 2, the middle of that row. Text
        // clicks go to x 40, and delete-mark clicks go 10 pixels from the right edge.
        const int y = 1 + row * CComboxList::kRowHeight + CComboxList::kRowHeight / 2;
        ControlsTest::Click(list->GetSafeHwnd(), deleteMark ? r.right - 10 : 40, y);
    }
    void TypeAccount(std::u16string_view text) { ControlsTest::Type(text, AccountEdit()); }
    void TypePassword(std::u16string_view text) { ControlsTest::Type(text, PasswordEdit()); }
    void AccountKey(plat::UINT vk) { ControlsTest::Key(vk, false, AccountEdit()); }
    std::u16string AccountText() const { return m_window->AccountBox().GetText(); }
    std::u16string PasswordText() const { return m_window->PasswordBox().GetText(); }
    std::pair<int, int> AccountSel() const {
        int s = 0, e = 0;
        m_window->AccountBox().GetEditSel(s, e);
        return {s, e};
    }
    // Only the value 1 counts as checked.
    bool Checked(int id) const { return Control(id).m_checked == 1; }
    std::u16string Status(int line = 1) const {
        // Any line number other than 1 reads the second status line.
        return Control(line == 1 ? loginDialog::kStatusLine1 : loginDialog::kStatusLine2).m_caption;
    }
    std::u16string AccountFolder(std::u16string_view account) const {
        return plat::JoinPath({m_folder.Folder().Path(), u"account", account});
    }
    // Three saved logins, the most recent first: wang (password remembered,
    // automatic sign-in), wangwu (remembered), li (nothing remembered).
    void SaveThree(bool automatic = true) {
        // The times 100, 200 and 300 make each later entry the more recent one, so kAccount ends
        // up first. A failing ASSERT here returns only from SaveThree, so a caller that must stop
        // should check HasFatalFailure.
        ASSERT_EQ(SaveLogin(u"li@quillnet.test", accounttest::kChinesePassword, false, false, 100),
                  0);
        ASSERT_EQ(SaveLogin(u"wangwu@quillnet.test", u"wu-secret", true, false, 200), 0);
        ASSERT_EQ(SaveLogin(accounttest::kAccount, accounttest::kPassword, true, automatic, 300),
                  0);
    }

    ServerLink m_link = accounttest::TestLink();
    StandInMonitor m_monitor;
    // Declared after m_monitor, so the window is destroyed before the monitor it was built with.
    std::unique_ptr<loginDialog> m_window;
};

}  // namespace logintest
