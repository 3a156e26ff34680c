// The server settings window on the simulated desktop, opened from the login
// window's link: what it shows, the port filter as the user types, saving by
// "确定" and Enter, and the ways out that save nothing.
#include "monitor/Account/UI/srvsetDialog.h"

#include "support/LoginWindowSupport.h"
#include "support/WindowIcons.h"

namespace {

using logintest::LoginWindowTest;
using qntest::ControlsTest;
using namespace plat;

// Reaches the settings window only through the login window's link. The helpers look it up again
// through m_window on each call, so they follow whichever settings window is open and need one to
// be open.
class SettingsWindowTest : public LoginWindowTest {
protected:
    // Opens the login window, clicks its link and returns the settings window that the login
    // window now holds.
    srvsetDialog& OpenSettings() {
        Open();
        ClickControl(loginDialog::kSettingsLink);
        srvsetDialog* s = m_window->ServerSettingsWindow();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    HWND Box(srvsetDialog::EditId id) { return Settings().Edit(id)->GetSafeHwnd(); }
    std::u16string BoxText(srvsetDialog::EditId id) { return Settings().Edit(id)->GetText(); }
    srvsetDialog& Settings() { return *m_window->ServerSettingsWindow(); }
    // Passes the settings window's handle, so the click lands on its control and not on a login
    // window control with the same id.
    void ClickButton(int id) {
        HWND h = Settings().GetSafeHwnd();
        ClickControl(h, *Settings().GetControl(id));
    }
    // Reads what is stored, not what the boxes show, so the tests can tell saving apart from
    // editing.
    ServerSettings Saved() { return ReadServerSettings(); }
};

TEST_F(SettingsWindowTest, OpensWithTheSavedValuesAndTheFocusOnTheFirstHost) {
    // Empties the stored mail port, so the check below sees an empty port box open as empty.
    m_folder.SetServer(u"MailPort", u"");
    srvsetDialog& s = OpenSettings();
    RECT r;
    GetWindowRect(s.GetSafeHwnd(), r);
    EXPECT_EQ(r.Width(), 330);
    EXPECT_EQ(r.Height(), 300);
    EXPECT_EQ(GetWindowText(s.GetSafeHwnd()), u"服务器设置");
    EXPECT_TRUE(qntest::HasProgramIcons(s.GetSafeHwnd()));
    EXPECT_EQ(BoxText(srvsetDialog::kMailHostEdit), u"mail.quillnet.test");
    EXPECT_EQ(BoxText(srvsetDialog::kMailPortEdit), u"");
    EXPECT_EQ(BoxText(srvsetDialog::kSmtpHostEdit), u"127.0.0.1");
    EXPECT_EQ(BoxText(srvsetDialog::kPopHostEdit), u"localhost");
    EXPECT_EQ(BoxText(srvsetDialog::kPopPortEdit), Format(u"%d", accounttest::Sim().Port("pop3s")));
    EXPECT_EQ(GetFocus(), Box(srvsetDialog::kMailHostEdit));
    EXPECT_EQ(std::u16string(s.SystemMenu()[0].text), u"还原(&R)");
    EXPECT_EQ(std::u16string(s.SystemMenu()[1].text), u"最小化(&N)");
    // The limits: 256 for a host, 5 for a port.
    ControlsTest::Type(std::u16string(300, u'h'), Box(srvsetDialog::kSmtpHostEdit));
    EXPECT_EQ(BoxText(srvsetDialog::kSmtpHostEdit).size(), 256u);
    // Seven digits against the 5-character limit: "6553599" keeps only "65535".
    ControlsTest::Type(u"6553599", Box(srvsetDialog::kMailPortEdit));
    EXPECT_EQ(BoxText(srvsetDialog::kMailPortEdit), u"65535");
}

TEST_F(SettingsWindowTest, APortBoxKeepsOnlyAPortNumberWhileTyping) {
    OpenSettings();
    struct Case {
        std::u16string typed, shown;
    } cases[] = {{u"0080", u"80"}, {u"00", u"0"}, {u"ab", u""}, {u"1a2b", u"12"}, {u"0", u"0"}};
    for (srvsetDialog::EditId id :
         {srvsetDialog::kMailPortEdit, srvsetDialog::kSmtpPortEdit, srvsetDialog::kPopPortEdit}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Utf16ToUtf8(c.typed));
            // Empties the box before each case, so the typed text never builds on an earlier case.
            Settings().Edit(id)->SetText(u"");
            ControlsTest::Type(c.typed, Box(id));
            EXPECT_EQ(BoxText(id), c.shown);
            EXPECT_EQ(Settings().Edit(id)->Caret(), int(c.shown.size()));
        }
    }
    // A letter typed over the selected port is refused: the port stays.
    Settings().Edit(srvsetDialog::kSmtpPortEdit)->SetText(u"25");
    // Selects the whole port, so the "x" is tried as a replacement; the "4" after it does replace
    // it.
    Settings().Edit(srvsetDialog::kSmtpPortEdit)->SetSel(0, -1);
    ControlsTest::Type(u"x", Box(srvsetDialog::kSmtpPortEdit));
    EXPECT_EQ(BoxText(srvsetDialog::kSmtpPortEdit), u"25");
    ControlsTest::Type(u"4", Box(srvsetDialog::kSmtpPortEdit));
    EXPECT_EQ(BoxText(srvsetDialog::kSmtpPortEdit), u"4");
    // Host boxes take any text.
    Settings().Edit(srvsetDialog::kSmtpHostEdit)->SetText(u"");
    ControlsTest::Type(u"0smtp.a", Box(srvsetDialog::kSmtpHostEdit));
    EXPECT_EQ(BoxText(srvsetDialog::kSmtpHostEdit), u"0smtp.a");
}

TEST_F(SettingsWindowTest, OkAndEnterSaveAllSixEmptiedOnesIncluded) {
    // The same edits run twice: first saved by 确定, then by Enter.
    for (bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "确定");
        OpenSettings();
        Settings().Edit(srvsetDialog::kMailHostEdit)->SetText(u"");
        ControlsTest::Type(u"web.quillnet.test", Box(srvsetDialog::kMailHostEdit));
        Settings().Edit(srvsetDialog::kPopHostEdit)->SetText(u"");
        // A Backspace in the already emptied box makes it a user edit. The empty popHost saved
        // below shows that an emptied value is written and not skipped.
        ControlsTest::Key(VK_BACK, false, Box(srvsetDialog::kPopHostEdit));
        Settings().Edit(srvsetDialog::kMailPortEdit)->SetText(u"");
        ControlsTest::Type(u"995", Box(srvsetDialog::kMailPortEdit));
        if (byEnter)
            ControlsTest::Key(VK_RETURN, false, Box(srvsetDialog::kSmtpPortEdit));
        else
            ClickButton(srvsetDialog::kOkButton);
        EXPECT_EQ(m_window->ServerSettingsWindow(), nullptr);
        const ServerSettings saved = Saved();
        EXPECT_EQ(saved.mailHost, u"web.quillnet.test");
        EXPECT_EQ(saved.mailPort, u"995");
        EXPECT_EQ(saved.popHost, u"");
        // An untouched box keeps its stored value.
        EXPECT_EQ(saved.smtpHost, u"127.0.0.1");
        // Closes the login window and puts back PopHost and MailPort, so the second pass starts
        // from the values the first one found.
        m_window.reset();
        m_folder.SetServer(u"PopHost", u"localhost");
        m_folder.SetServer(u"MailPort", u"8080");
    }
}

TEST_F(SettingsWindowTest, CancelCloseEscapeAndTheWindowsCloseSaveNothing) {
    enum Way { kCancel, kClose, kEscape, kSystemClose };
    for (Way way : {kCancel, kClose, kEscape, kSystemClose}) {
        // Traces the way out as its number, 0 to 3 in the enum's order.
        SCOPED_TRACE(int(way));
        OpenSettings();
        const HWND h = Settings().GetSafeHwnd();
        // Leaves an unsaved edit in the host box, which each way out must drop.
        ControlsTest::Type(u"changed", Box(srvsetDialog::kMailHostEdit));
        switch (way) {
            case kCancel:
                ClickButton(srvsetDialog::kCancelButton);
                break;
            case kClose:
                ClickButton(srvsetDialog::kCloseButton);
                break;
            case kEscape:
                ControlsTest::Key(VK_ESCAPE, false, Box(srvsetDialog::kMailHostEdit));
                break;
            case kSystemClose:
                SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
        }
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(m_window->ServerSettingsWindow(), nullptr);
        EXPECT_EQ(Saved().mailHost, u"mail.quillnet.test");
        // The link opens a fresh one afterwards.
        ClickControl(loginDialog::kSettingsLink);
        ASSERT_NE(m_window->ServerSettingsWindow(), nullptr);
        // The new window reads the stored value, not the text typed into the closed one.
        EXPECT_EQ(BoxText(srvsetDialog::kMailHostEdit), u"mail.quillnet.test");
        // Closes the login window, so the next pass opens everything afresh.
        m_window.reset();
    }
}

}  // namespace
