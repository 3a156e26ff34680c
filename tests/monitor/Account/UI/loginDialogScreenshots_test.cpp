// Pictures of the login window and the server settings window, written to
// screenshots/login for a person to look at: empty, with saved logins and the
// list open, with each status message, during a sign-in, and the settings.
#include "platform/window/Screenshot.h"
#include "support/LoginWindowSupport.h"

namespace {

using accounttest::kAccount;
using accounttest::kPassword;
using accounttest::Sim;
using logintest::LoginWindowTest;
using qntest::ControlsTest;
using namespace plat;

// Screenshot fixture on top of the login window test; every picture goes to the same folder, and
// each name is saved only once per run, so a later run overwrites it.
class LoginScreenshots : public LoginWindowTest {
protected:
    // Builds QN_BINARY_DIR/screenshots/login/<name>. The folders are created on every call, so a
    // test can save before anything else has made them.
    static std::u16string Path(std::u16string_view name) {
        std::u16string dir = JoinPath(Utf8ToUtf16(QN_BINARY_DIR), u"screenshots");
        dir = JoinPath(dir, u"login");
        CreateDirectories(dir);
        return JoinPath(dir, name);
    }
    // The window as it is now, after its repaints.
    void Shoot(HWND h, std::u16string_view name, int width, int height) {
        // Lets the simulated time run so the window finishes repainting before it is captured.
        ControlsTest::Advance(300);
        const std::u16string path = Path(name);
        ASSERT_TRUE(SaveScreenshot(h, path));
        // Reads the saved file back to check that the picture was really written, at the window's
        // own size.
        Bitmap b = Bitmap::LoadFile(path);
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(b.Width(), width);
        EXPECT_EQ(b.Height(), height);
    }
    // The window with the popups over it: a part of the desktop.
    void ShootArea(HWND h, std::u16string_view name, int width, int height) {
        // Same wait as in Shoot, so that popups such as the open list are drawn before the desktop
        // is captured.
        ControlsTest::Advance(300);
        RECT r;
        GetWindowRect(h, r);
        Bitmap desk = CaptureDesktop();
        // The copy starts 10 pixels left of and above the window. With width 350 and height 250
        // around a 330×230 window, that leaves a 10-pixel margin on every side.
        Bitmap part(width, height);
        {
            Canvas c(part);
            // Fills the part with one fixed colour before the desktop is copied over it, so it has
            // a known background.
            c.FillSolidRect({0, 0, width, height}, RGB(236, 240, 245));
            c.BitBlt(0, 0, width, height, desk, r.left - 10, r.top - 10);
        }
        ASSERT_TRUE(part.SavePng(Path(name)));
    }
};

TEST_F(LoginScreenshots, EmptyWithSavedLoginsAndTheListOpen) {
    Open();
    Shoot(W(), u"login_empty.png", 330, 230);
    // Closes the empty window, so the next Open reads the logins SaveThree stores.
    m_window.reset();

    SaveThree();
    loginDialog& w = Open();
    Shoot(W(), u"login_saved.png", 330, 230);
    ClickArrow();
    ASSERT_TRUE(w.AccountBox().GetDroppedState());
    // Moves the pointer over the open list, so its hover state is in the picture.
    ControlsTest::MoveTo(w.AccountBox().List()->GetSafeHwnd(), 60, 1 + 24 + 12);
    ShootArea(W(), u"login_list_open.png", 350, 250);
}

TEST_F(LoginScreenshots, EachStatusMessageAndASignInUnderWay) {
    struct Case {
        const char16_t* file;
        std::string sim;
        std::u16string account, password;
        bool refused;
        bool slowGreeting;
        const char16_t* text;
    } cases[] = {
        {u"login_status_address.png", "", u"wang-at-quillnet.test", kPassword, false, false,
         kSignInBadAddressText},
        {u"login_status_connection.png", "", kAccount, kPassword, true, false,
         kSignInNoConnectionText},
        {u"login_status_not_service.png", "\"greeting\": \"220 mx ESMTP Postfix\\r\\n\"", kAccount,
         kPassword, false, false, kSignInNotServiceText},
        {u"login_status_timeout.png", "", kAccount, kPassword, false, true, kSignInTimedOutText},
        {u"login_status_password.png", "", kAccount, u"wrong", false, false,
         kSignInLoginFailedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.file));
        ASSERT_TRUE(accounttest::ResetSim(c.sim));
        // A refused case points SMTP at a closed port, so the connection itself fails; every other
        // case uses the simulator's port.
        m_folder.SetServer(u"SmtpPort", c.refused ? accounttest::ClosedPort() : Sim().Port("smtp"));
        // Clears any clock left by an earlier case. The slow case's clock returns 40000 more on
        // each reading, which drives the sign-in to kSignInTimedOutText.
        m_link.tick = nullptr;
        if (c.slowGreeting) m_link.tick = [now = uint64_t(0)]() mutable { return now += 40000; };
        Open();
        TypeAccount(c.account);
        TypePassword(c.password);
        ClickControl(loginDialog::kSignInButton);
        // Checks that the expected message is showing before the picture is taken, so each file
        // holds its own status.
        ASSERT_EQ(Status(1), c.text);
        Shoot(W(), c.file, 330, 230);
        m_window.reset();
    }

    // Taken while the monitor starts the synchronisation.
    ASSERT_TRUE(accounttest::ResetSim());
    m_folder.SetServer(u"SmtpPort", Sim().Port("smtp"));
    m_link.tick = nullptr;
    Open();
    TypeAccount(kAccount);
    TypePassword(kPassword);
    ClickControl(loginDialog::kAutoLoginBox);
    // Shoots from inside the monitor's sync start, while the window is still in its signing-in
    // state.
    m_monitor.onSync = [this] { Shoot(W(), u"login_signing_in.png", 330, 230); };
    ClickControl(loginDialog::kSignInButton);
    EXPECT_EQ(m_monitor.syncs, 1);
}

TEST_F(LoginScreenshots, TheServerSettingsWindow) {
    // The settings are stored before Open, so the settings window shows these values in the
    // picture.
    m_folder.SetServer(u"SmtpHost", u"smtp.quillnet.test");
    m_folder.SetServer(u"SmtpPort", u"465");
    m_folder.SetServer(u"PopHost", u"pop3.quillnet.test");
    m_folder.SetServer(u"PopPort", u"995");
    Open();
    ClickControl(loginDialog::kSettingsLink);
    srvsetDialog* s = m_window->ServerSettingsWindow();
    ASSERT_NE(s, nullptr);
    Shoot(s->GetSafeHwnd(), u"srvset.png", 330, 300);
}

}  // namespace
