// The login window on the simulated desktop, driven by clicks and keys, signing
// in against mailsim: start-up, the boxes' rules, the keys, deleting a saved
// login, the sign-in with each of its outcomes, the monitor's part.
#include "monitor/Account/UI/loginDialog.h"

#include "monitor/Account/AccountFolder.h"
#include "monitor/Store/Sqlite.h"
#include "support/LoginWindowSupport.h"
#include "support/DesktopTestSupport.h"
#include "support/WindowIcons.h"

namespace {

using accounttest::kAccount;
using accounttest::kPassword;
using accounttest::Sim;
using logintest::LoginWindowTest;
using qntest::ControlsTest;
using namespace plat;

int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST_F(LoginWindowTest, OpensEmptyWithTheSignInButtonOffAndTheFocusInTheAccountBox) {
    loginDialog& w = Open();
    EXPECT_EQ(AccountText(), u"");
    EXPECT_EQ(PasswordText(), u"");
    EXPECT_FALSE(Control(loginDialog::kSignInButton).m_enabled);
    EXPECT_FALSE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(w.IsAutoLogin());
    EXPECT_EQ(GetFocus(), AccountEdit());
    EXPECT_EQ(w.AccountBox().Edit().GetLimitText(), 256);
    EXPECT_EQ(w.PasswordBox().GetLimitText(), 25);
    RECT r;
    GetWindowRect(W(), r);
    EXPECT_EQ(r.Width(), 330);
    EXPECT_EQ(r.Height(), 230);
    EXPECT_EQ(GetWindowText(W()), u"Quillnet通讯录同步插件");
    EXPECT_TRUE(qntest::HasProgramIcons(W()));
    ASSERT_GE(w.SystemMenu().size(), 2u);
    EXPECT_EQ(std::u16string(w.SystemMenu()[0].text), u"还原(&R)");
    EXPECT_EQ(std::u16string(w.SystemMenu()[1].text), u"最小化(&N)");
    EXPECT_TRUE(GetWindowLongPtr(W(), GWL_STYLE) & kMinimizeBoxStyle);
    // The password and then a text make login possible; blanks are no account.
    TypePassword(u"x");
    TypeAccount(u"  ");
    EXPECT_FALSE(Control(loginDialog::kSignInButton).m_enabled);
    TypeAccount(u"a");
    EXPECT_TRUE(Control(loginDialog::kSignInButton).m_enabled);
}

TEST_F(LoginWindowTest, OpensWithTheMostRecentLoginItsPasswordAndItsBoxes) {
    SaveThree();
    loginDialog& w = Open();
    ASSERT_EQ(w.AccountBox().GetCount(), 3);
    EXPECT_EQ(w.AccountBox().GetLBText(0), kAccount);
    EXPECT_EQ(w.AccountBox().GetLBText(1), u"wangwu@quillnet.test");
    EXPECT_EQ(w.AccountBox().GetLBText(2), u"li@quillnet.test");
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_EQ(PasswordText(), kPassword);
    EXPECT_TRUE(Checked(loginDialog::kRememberBox));
    EXPECT_TRUE(Checked(loginDialog::kAutoLoginBox));
    EXPECT_TRUE(Control(loginDialog::kSignInButton).m_enabled);
    EXPECT_TRUE(w.IsAutoLogin());
    EXPECT_TRUE(m_monitor.values.empty());  // the monitor decides when
}

TEST_F(LoginWindowTest, TheCheckBoxesPullEachOther) {
    Open();
    ClickControl(loginDialog::kAutoLoginBox);
    EXPECT_TRUE(Checked(loginDialog::kAutoLoginBox));
    EXPECT_TRUE(Checked(loginDialog::kRememberBox));
    ClickControl(loginDialog::kRememberBox);
    EXPECT_FALSE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(Checked(loginDialog::kAutoLoginBox));
    // Remember alone leaves the automatic box alone.
    ClickControl(loginDialog::kRememberBox);
    EXPECT_TRUE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(Checked(loginDialog::kAutoLoginBox));
    ClickControl(loginDialog::kAutoLoginBox);
    ClickControl(loginDialog::kAutoLoginBox);
    EXPECT_TRUE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(Checked(loginDialog::kAutoLoginBox));
}

TEST_F(LoginWindowTest, TypingCompletesWithTheCaretAtTheEndAndNotInside) {
    SaveThree();
    loginDialog& w = Open();
    // The first edit clears the boxes; "w" completes the first saved "w...".
    AccountKey(VK_DELETE);  // the whole text was selected
    EXPECT_EQ(AccountText(), u"");
    EXPECT_EQ(PasswordText(), u"");
    EXPECT_FALSE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(Checked(loginDialog::kAutoLoginBox));
    EXPECT_FALSE(w.IsAutoLogin());
    TypeAccount(u"wang");
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_EQ(AccountSel(), std::make_pair(4, int(std::u16string(kAccount).size())));
    // Typing on replaces the completed part: "wangw" completes wangwu, and the
    // exact match puts its password in.
    TypeAccount(u"w");
    EXPECT_EQ(AccountText(), u"wangwu@quillnet.test");
    EXPECT_EQ(PasswordText(), u"wu-secret");
    TypeAccount(u"u@quillnet.test");
    EXPECT_EQ(AccountText(), u"wangwu@quillnet.test");
    EXPECT_EQ(PasswordText(), u"wu-secret");
    EXPECT_TRUE(Checked(loginDialog::kRememberBox));

    // Backspace and Delete never complete.
    AccountKey(VK_END);
    AccountKey(VK_BACK);
    EXPECT_EQ(AccountText(), u"wangwu@quillnet.tes");
    w.AccountBox().SetEditSel(0, 0);
    AccountKey(VK_DELETE);
    EXPECT_EQ(AccountText(), u"angwu@quillnet.tes");

    // A character typed inside the text completes, and the caret stays put.
    w.AccountBox().SetText(u"");
    TypeAccount(u"wng");  // completion disarmed by nothing: no saved "wng"
    ASSERT_EQ(AccountText(), u"wng");
    w.AccountBox().SetEditSel(1, 1);
    TypeAccount(u"a");
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_EQ(AccountSel(), std::make_pair(2, 2));
    w.AccountBox().SetText(u"");
    TypeAccount(u"li@");
    ASSERT_EQ(AccountText(), u"li@quillnet.test");
    w.AccountBox().SetEditSel(2, 2);
    AccountKey(VK_DELETE);  // "li" + "quillnet.test": nothing completed
    EXPECT_EQ(AccountText(), u"liquillnet.test");
    TypeAccount(u"@");  // at 2: "li@quillnet.test" again, an exact match
    EXPECT_EQ(AccountText(), u"li@quillnet.test");
    EXPECT_EQ(AccountSel(), std::make_pair(3, 3));
    // li remembers no password.
    EXPECT_FALSE(Checked(loginDialog::kRememberBox));
    EXPECT_EQ(PasswordText(), u"");
}

TEST_F(LoginWindowTest, ChoosingFromTheListByClickOrByEnterFillsTheBoxes) {
    SaveThree(false);
    loginDialog& w = Open();
    ClickArrow();
    ASSERT_TRUE(w.AccountBox().GetDroppedState());
    ClickRow(2);  // li: nothing remembered
    EXPECT_FALSE(w.AccountBox().GetDroppedState());
    EXPECT_EQ(AccountText(), u"li@quillnet.test");
    EXPECT_EQ(PasswordText(), u"");
    EXPECT_FALSE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(Control(loginDialog::kSignInButton).m_enabled);

    // Enter with the list open picks the highlighted entry, and does not sign in.
    AccountKey(VK_DOWN);  // opens the list on li
    ASSERT_TRUE(w.AccountBox().GetDroppedState());
    AccountKey(VK_UP);
    AccountKey(VK_RETURN);
    EXPECT_FALSE(w.AccountBox().GetDroppedState());
    EXPECT_EQ(AccountText(), u"wangwu@quillnet.test");
    EXPECT_EQ(PasswordText(), u"wu-secret");
    EXPECT_TRUE(Checked(loginDialog::kRememberBox));
    EXPECT_TRUE(m_monitor.values.empty());
    EXPECT_EQ(m_folder.Folder().LogUtf8().find("OnEnterMsg"), std::string::npos);

    // Escape closes an open list; a click in the window does too.
    AccountKey(VK_DOWN);
    AccountKey(VK_ESCAPE);
    EXPECT_FALSE(w.AccountBox().GetDroppedState());
    EXPECT_EQ(m_folder.Folder().LogUtf8().find("OnEnterMsg"), std::string::npos);
    ClickArrow();
    ASSERT_TRUE(w.AccountBox().GetDroppedState());
    ControlsTest::Click(W(), 200, 20);
    EXPECT_FALSE(w.AccountBox().GetDroppedState());
}

TEST_F(LoginWindowTest, EnterAndEscapeInTheBoxesAreReportedAndEnterSignsIn) {
    Open();
    // Escape with the list closed, and Enter before login is possible: logged only.
    AccountKey(VK_ESCAPE);
    ControlsTest::Key(VK_RETURN, false, PasswordEdit());
    EXPECT_EQ(Count(m_folder.Folder().LogUtf8(), "OnEnterMsg\r\n"), 2);
    EXPECT_EQ(m_monitor.syncs, 0);
    TypeAccount(kAccount);
    TypePassword(kPassword);
    AccountKey(VK_RETURN);
    EXPECT_EQ(Count(m_folder.Folder().LogUtf8(), "OnEnterMsg\r\n"), 3);
    EXPECT_EQ(m_monitor.syncs, 1);
}

TEST_F(LoginWindowTest, EnterOnTheWindowSignsInAtOnce) {
    SaveThree(false);
    Open();
    // The focus on a check box: the window itself takes the key.
    ControlsTest::Key(VK_TAB, false, PasswordEdit());
    ASSERT_TRUE(Control(loginDialog::kRememberBox).m_focused);
    ControlsTest::Key(VK_RETURN, false, GetFocus());
    ASSERT_EQ(m_monitor.syncs, 1);
    EXPECT_EQ(m_monitor.values[0].account, kAccount);
}

TEST_F(LoginWindowTest, ASignInByTheButtonHandsOverAndLeavesTheWindowDisabled) {
    loginDialog& w = Open();
    TypeAccount(kAccount);
    TypePassword(kPassword);
    ClickControl(loginDialog::kRememberBox);
    bool disabledDuringSync = false;
    m_monitor.onSync = [&] { disabledDuringSync = !w.ControlsEnabled(); };
    ClickControl(loginDialog::kSignInButton);
    ASSERT_EQ(m_monitor.values.size(), 1u);
    EXPECT_EQ(m_monitor.values[0].account, kAccount);
    EXPECT_EQ(m_monitor.values[0].password, kPassword);
    EXPECT_EQ(m_monitor.values[0].mailHost, u"mail.quillnet.test");
    EXPECT_EQ(m_monitor.values[0].mailPort, u"8080");
    EXPECT_EQ(m_monitor.syncs, 1);
    EXPECT_TRUE(disabledDuringSync);
    // Everything stays off until the monitor says otherwise.
    EXPECT_FALSE(w.ControlsEnabled());
    for (int id : {1, 2, 3, 6, 7, 11}) EXPECT_FALSE(Control(id).m_enabled) << id;
    EXPECT_FALSE(IsWindowEnabled(w.AccountBox().GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(PasswordEdit()));
    EXPECT_FALSE(w.SystemMenu()[3].enabled);
    EXPECT_FALSE(GetWindowLongPtr(W(), GWL_STYLE) & kMinimizeBoxStyle);
    EXPECT_EQ(Status(1), u"");
    // A second click, Enter or a close do nothing meanwhile.
    ClickControl(loginDialog::kSignInButton);
    ControlsTest::Key(VK_RETURN, false, W());
    SendMessage(W(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(m_monitor.syncs, 1);
    EXPECT_TRUE(IsWindow(W()));

    CSavedLogins saved;
    ASSERT_TRUE(saved.Load());
    ASSERT_EQ(saved.Items().size(), 1u);
    EXPECT_EQ(saved.Items()[0].rememberPwd, 1);
    EXPECT_TRUE(DirectoryExists(AccountFolder(kAccount)));

    // 0xC2E gives everything back.
    SendMessage(W(), WM_AB_LOGINENABLE, 0, 0);
    EXPECT_EQ(Status(1), u"");
    EXPECT_TRUE(w.ControlsEnabled());
    for (int id : {1, 2, 3, 6, 7, 11}) EXPECT_TRUE(Control(id).m_enabled) << id;
    EXPECT_TRUE(IsWindowEnabled(PasswordEdit()));
    EXPECT_TRUE(w.SystemMenu()[3].enabled);
    EXPECT_TRUE(GetWindowLongPtr(W(), GWL_STYLE) & kMinimizeBoxStyle);
    accounttest::ExpectNoPasswordInLog(m_folder.Folder(), kAccount, kPassword);
}

// The synchronisation after the sign-in failed (the web service refused the
// password, or could not be reached): the login window says why, in front,
// with the password ready to be typed again.
TEST_F(LoginWindowTest, AFailedSyncAfterTheSignInShowsItsTextInTheStatusLine) {
    loginDialog& w = Open();
    TypeAccount(kAccount);
    TypePassword(kPassword);
    ClickControl(loginDialog::kSignInButton);
    ASSERT_EQ(m_monitor.syncs, 1);
    ASSERT_FALSE(w.ControlsEnabled());
    qntest::ScriptedWindow other;
    other.MakeTop(u"Notepad", u"无标题 - 记事本");
    SetForegroundWindow(other.Handle());
    const std::u16string text = u"请求校验失败";
    SendMessage(W(), WM_AB_LOGINENABLE, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_TRUE(w.ControlsEnabled());
    EXPECT_EQ(Status(1), text);
    EXPECT_EQ(Status(2), u"");
    EXPECT_EQ(GetForegroundWindow(), W());
    EXPECT_EQ(GetFocus(), PasswordEdit());
    // Typing replaces the whole password.
    TypePassword(u"Other-1");
    EXPECT_EQ(PasswordText(), u"Other-1");
}

TEST_F(LoginWindowTest, EachStopShowsItsMessageInTheFirstLineAndEnablesTheWindow) {
    struct Case {
        const char* name;
        std::string sim;
        std::u16string account, password;
        bool refused;
        bool slowGreeting;
        const char16_t* text;
    } cases[] = {
        {"address", "", u"wang-at-quillnet.test", kPassword, false, false, kSignInBadAddressText},
        {"no connection", "", kAccount, kPassword, true, false, kSignInNoConnectionText},
        {"other server", "\"greeting\": \"220 mx ESMTP Postfix\\r\\n\"", kAccount, kPassword, false,
         false, kSignInNotServiceText},
        {"time out", "", kAccount, kPassword, false, true, kSignInTimedOutText},
        {"password", "", kAccount, u"wrong", false, false, kSignInLoginFailedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not the last account: its offline shortcut would pass.
        m_folder.Set(u"LASTLOGIN", u"USERNAME", u"");
        ASSERT_TRUE(accounttest::ResetSim(c.sim));
        m_folder.SetServer(u"SmtpPort", c.refused ? accounttest::ClosedPort() : Sim().Port("smtp"));
        m_link.tick = nullptr;
        if (c.slowGreeting) m_link.tick = [now = uint64_t(0)]() mutable { return now += 40000; };
        loginDialog& w = Open();
        SetForegroundWindow(W());  // as the user's click on it makes it
        TypeAccount(c.account);
        TypePassword(c.password);
        ClickControl(loginDialog::kSignInButton);
        EXPECT_EQ(Status(1), c.text);
        EXPECT_EQ(Status(2), u"");
        EXPECT_TRUE(w.ControlsEnabled());
        EXPECT_TRUE(Control(loginDialog::kSignInButton).m_enabled);
        EXPECT_EQ(m_monitor.syncs, 0);
        // A refused password is what to correct: the caret goes there.
        if (c.text == kSignInLoginFailedText) {
            EXPECT_EQ(GetFocus(), PasswordEdit());
        }
        // The next try clears the line first, and shows that at once: the
        // check keeps the window from painting until it ends.
        ASSERT_TRUE(accounttest::ResetSim());
        m_folder.SetServer(u"SmtpPort", Sim().Port("smtp"));
        m_link.tick = nullptr;
        w.SetLink(m_link);
        w.AccountBox().SetText(u"");
        TypeAccount(kAccount);
        w.PasswordBox().SetText(u"");
        TypePassword(kPassword);
        bool painted = false;
        m_monitor.onSync = [&] { painted = !GetUpdateRect(W(), nullptr); };
        ClickControl(loginDialog::kSignInButton);
        EXPECT_EQ(Status(1), u"");
        EXPECT_EQ(m_monitor.syncs, 1);
        EXPECT_TRUE(painted) << "the cleared line and the disabled controls are on screen";
        m_monitor = logintest::StandInMonitor();
        m_window.reset();
    }
}

TEST_F(LoginWindowTest, DeletingTheShownLoginEmptiesTheBoxesAndRemovesItsFolder) {
    SaveThree();
    ASSERT_TRUE(PrepareAccountFolder(kAccount));
    ASSERT_TRUE(PrepareAccountFolder(u"li@quillnet.test"));
    loginDialog& w = Open();
    ClickArrow();
    ClickRow(2, true);  // li, not shown
    EXPECT_EQ(w.AccountBox().GetCount(), 2);
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_EQ(PasswordText(), kPassword);
    EXPECT_FALSE(DirectoryExists(AccountFolder(u"li@quillnet.test")));
    ClickRow(0, true);  // the one in the box
    EXPECT_EQ(w.AccountBox().GetCount(), 1);
    EXPECT_EQ(w.AccountBox().GetLBText(0), u"wangwu@quillnet.test");
    EXPECT_EQ(AccountText(), u"");
    EXPECT_EQ(PasswordText(), u"");
    EXPECT_FALSE(Checked(loginDialog::kRememberBox));
    EXPECT_FALSE(Checked(loginDialog::kAutoLoginBox));
    EXPECT_FALSE(Control(loginDialog::kSignInButton).m_enabled);
    EXPECT_FALSE(DirectoryExists(AccountFolder(kAccount)));
    const std::string log = m_folder.Folder().LogUtf8();
    EXPECT_NE(log.find("strPath:" + Utf16ToUtf8(AccountFolder(kAccount)) + ",DelDirFile:"),
              std::string::npos);
    // The last one: the list closes, the account box has the focus.
    ClickRow(0, true);
    EXPECT_EQ(w.AccountBox().GetCount(), 0);
    EXPECT_FALSE(w.AccountBox().GetDroppedState());
    EXPECT_EQ(GetFocus(), AccountEdit());
    CSavedLogins saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_TRUE(saved.Empty());
}

TEST_F(LoginWindowTest, ARowThatCannotBeDeletedStaysListedButItsFolderGoes) {
    SaveThree();
    ASSERT_TRUE(PrepareAccountFolder(kAccount));
    loginDialog& w = Open();
    {
        CSqlite db;
        ASSERT_EQ(db.Open(m_folder.Join(u"login.db")), 0);
        ASSERT_EQ(db.Exec(u"DROP TABLE loginuser"), 0);
    }
    SendMessage(W(), WM_EX_DELETEITEM, 0, 0);
    EXPECT_EQ(w.AccountBox().GetCount(), 3);
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_FALSE(DirectoryExists(AccountFolder(kAccount)));
    SendMessage(W(), WM_EX_DELETEITEM, 7, 0);  // no such entry
    EXPECT_EQ(w.AccountBox().GetCount(), 3);
}

TEST_F(LoginWindowTest, AutomaticSignInWhenTheMonitorAsksUnlessTheAccountChanged) {
    SaveThree();
    {
        loginDialog& w = Open();
        ASSERT_TRUE(w.IsAutoLogin());
        w.StartSignIn();
        ASSERT_EQ(m_monitor.syncs, 1);
        EXPECT_EQ(m_monitor.values[0].account, kAccount);
        EXPECT_EQ(m_monitor.values[0].password, kPassword);
        w.CloseOwned();
        EXPECT_FALSE(IsWindow(W()));
        EXPECT_EQ(m_monitor.closed, 0);  // closed by the monitor: not told back
    }
    // Typing another account calls it off.
    loginDialog& w = Open();
    ASSERT_TRUE(w.IsAutoLogin());
    AccountKey(VK_BACK);
    EXPECT_FALSE(w.IsAutoLogin());
    // A saved login without a password cannot sign in by itself.
    ASSERT_EQ(SaveLogin(u"li@quillnet.test", u"", false, true, logintest::kNow + 1), 0);
    EXPECT_FALSE(Open().IsAutoLogin());
}

TEST_F(LoginWindowTest, TheLinkOpensOneSettingsWindowThatASignInClosesUnsaved) {
    loginDialog& w = Open();
    ClickControl(loginDialog::kSettingsLink);
    srvsetDialog* settings = w.ServerSettingsWindow();
    ASSERT_NE(settings, nullptr);
    const HWND first = settings->GetSafeHwnd();
    ShowWindow(first, SW_MINIMIZE);
    ClickControl(loginDialog::kSettingsLink);
    ASSERT_EQ(w.ServerSettingsWindow(), settings);
    EXPECT_EQ(settings->GetSafeHwnd(), first);
    EXPECT_FALSE(IsIconic(first));
    EXPECT_EQ(GetForegroundWindow(), first);

    // An edit left unsaved when the sign-in starts.
    ControlsTest::Type(u"elsewhere.test",
                       settings->Edit(srvsetDialog::kMailHostEdit)->GetSafeHwnd());
    TypeAccount(kAccount);
    TypePassword(kPassword);
    ClickControl(loginDialog::kSignInButton);
    EXPECT_EQ(w.ServerSettingsWindow(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(m_folder.Get(u"SRVSET", u"MailHost"), u"mail.quillnet.test");
    ASSERT_EQ(m_monitor.values.size(), 1u);
    EXPECT_EQ(m_monitor.values[0].mailHost, u"mail.quillnet.test");
}

TEST_F(LoginWindowTest, ClosingTellsTheMonitorAndTakesTheSettingsWindowAlong) {
    loginDialog& w = Open();
    ClickControl(loginDialog::kSettingsLink);
    ASSERT_NE(w.ServerSettingsWindow(), nullptr);
    const HWND settings = w.ServerSettingsWindow()->GetSafeHwnd();
    ClickControl(loginDialog::kCloseButton);
    EXPECT_FALSE(IsWindow(W()));
    EXPECT_FALSE(IsWindow(settings));
    EXPECT_EQ(m_monitor.closed, 1);
}

TEST_F(LoginWindowTest, TheMinimiseButtonMinimises) {
    Open();
    ClickControl(loginDialog::kMinimiseButton);
    EXPECT_TRUE(IsIconic(W()));
}

TEST_F(LoginWindowTest, ACloseDuringTheCheckWaitsForItsEnd) {
    Open();
    TypeAccount(kAccount);
    TypePassword(kPassword);
    // The monitor's sync start runs inside the check; a close arrives meanwhile.
    bool openAfterClose = false;
    m_monitor.onSync = [&] {
        SendMessage(W(), WM_CLOSE, 0, 0);
        openAfterClose = IsWindow(W());
    };
    ClickControl(loginDialog::kSignInButton);
    EXPECT_TRUE(openAfterClose);
    EXPECT_FALSE(IsWindow(W()));
    EXPECT_EQ(m_monitor.closed, 1);
    EXPECT_EQ(m_monitor.syncs, 1);
}

TEST_F(LoginWindowTest, ASignInWithLoginDbGoneStillRemembersTheLogin) {
    ASSERT_TRUE(DeleteFile(m_folder.Join(u"login.db")));
    loginDialog& w = Open();
    EXPECT_EQ(w.AccountBox().GetCount(), 0);
    TypeAccount(kAccount);
    TypePassword(kPassword);
    ClickControl(loginDialog::kAutoLoginBox);
    ClickControl(loginDialog::kSignInButton);
    ASSERT_EQ(m_monitor.syncs, 1);
    m_window.reset();
    loginDialog& again = Open();
    ASSERT_EQ(again.AccountBox().GetCount(), 1);
    EXPECT_EQ(AccountText(), kAccount);
    EXPECT_EQ(PasswordText(), kPassword);
    EXPECT_TRUE(again.IsAutoLogin());
}

}  // namespace
