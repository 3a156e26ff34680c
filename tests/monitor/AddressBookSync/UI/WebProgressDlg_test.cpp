// The sync progress window: its commands, every way of cancelling, the
// minimise button, and its picture during a sync.
#include <functional>

#include "monitor/AddressBookSync/UI/WebProgressDlg.h"
#include "monitor/Contracts/Messages.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowDefs.h"
#include "support/ControlsTestSupport.h"
#include "support/DesktopTestSupport.h"
#include "support/WindowIcons.h"

using namespace plat;
using qntest::ControlsTest;

namespace {

// The windows around the progress window: a login window that may be open.
struct Around : CSyncWindows {
    // ProgressWindow dereferences this, so it is valid only once SetUp has stored the dialog.
    CSyncProgress* progress = nullptr;
    // This is what LoginWindow hands the dialog; the cancel test sets it to null to check that no
    // login message is then posted.
    HWND login = nullptr;
    HWND MonitorWindow() override { return nullptr; }
    CSyncProgress& ProgressWindow() override { return *progress; }
    bool IsAddressBookVisible() override { return false; }
    HWND LoginWindow() override { return login; }
    void CloseLoginWindow() override {}
    bool OpenBubbleTip(int, const std::u16string&, const std::u16string&) override { return false; }
};

class WebProgressDlgTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // A scripted top-level window of the dialog class, whose received messages the cancel test
        // counts.
        loginWindow.MakeTop(u"#32770", u"Quillnet通讯录同步插件");
        around.login = loginWindow.Handle();
        // The dialog takes around when it is built, so around can point back at the dialog only
        // afterwards.
        dlg = std::make_unique<CWebProgressDlg>(around);
        around.progress = dlg.get();
        dlg->SetTitle(kSyncTitle);
        // The leading line break is dropped from Text(), as the first test checks, just as a
        // kProgressShow command drops it.
        dlg->SetText(u"\r\n正在同步个人通讯录...");
        ASSERT_TRUE(dlg->MakeWindow());
        h = dlg->Handle();
    }
    void TearDown() override {
        dlg.reset();
        ControlsTest::TearDown();
    }
    void Show() {
        ShowWindow(h, SW_SHOW);
        // Pumping lets the show be handled before a test clicks or checks visibility.
        Pump();
    }

    Around around;
    qntest::ScriptedWindow loginWindow;
    std::unique_ptr<CWebProgressDlg> dlg;
    HWND h = nullptr;
};

TEST_F(WebProgressDlgTest, StartsHiddenWithTitleAndTextShownAsForCommandThree) {
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(GetWindowText(h), u"同步web联系人");
    EXPECT_TRUE(qntest::HasProgramIcons(h));
    EXPECT_EQ(dlg->Text(), u"正在同步个人通讯录...");
    RECT r;
    GetWindowRect(h, r);
    EXPECT_EQ(r.Width(), CWebProgressDlg::kWidth);
    EXPECT_EQ(r.Height(), CWebProgressDlg::kHeight);
}

TEST_F(WebProgressDlgTest, CommandsSetTheStatusLineTheBarAndHideTheWindow) {
    Show();
    // A progress text sets the status line without its leading break but keeps Text() as posted.
    // kProgressShow then copies the status line to Text() without the break, and kProgressText
    // with no string clears Text().
    PostProgressText(h, u"\r\n正在检测共享通讯录是否更新...");
    Pump();
    EXPECT_EQ(dlg->StatusLine(), u"正在检测共享通讯录是否更新...");
    EXPECT_EQ(dlg->Text(), u"\r\n正在检测共享通讯录是否更新...");
    PostMessage(h, WM_AB_PROGRESS, kProgressShow, 0);
    Pump();
    EXPECT_EQ(dlg->Text(), u"正在检测共享通讯录是否更新...");
    PostMessage(h, WM_AB_PROGRESS, kProgressText, 0);
    Pump();
    EXPECT_EQ(dlg->Text(), u"");

    // The bar is clamped to 0..100: 45 stays 45, 150 becomes 100 and -5 becomes 0.
    for (auto [value, shown] : {std::pair{45, 45}, {150, 100}, {-5, 0}}) {
        PostMessage(h, WM_AB_PROGRESS, kProgressPercent, value);
        Pump();
        EXPECT_EQ(dlg->Bar().GetPos(), shown);
    }
    PostMessage(h, WM_AB_PROGRESS, kProgressHide, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WebProgressDlgTest, EveryWayOfClosingCancelsTheCallHidesAndEnablesTheLogin) {
    struct Way {
        const char* name;
        std::function<void(HWND)> close;
    };
    // Points are offsets from the window's fixed size. The close button is 16 px in from the right
    // edge and 14 down; 取消 is 48 px in from the right and 24 up from the bottom.
    const Way ways[] = {
        {"close button", [](HWND w) { Click(w, CWebProgressDlg::kWidth - 16, 14); }},
        {"取消", [](HWND w) { Click(w, CWebProgressDlg::kWidth - 48, CWebProgressDlg::kHeight - 24); }},
        {"system close", [](HWND w) { PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Escape", [](HWND w) { Key(VK_ESCAPE, false, w); }},
        {"Enter", [](HWND w) { Key(VK_RETURN, false, w); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh flag and cleared login messages each round mean a flag or message left by an
        // earlier way cannot pass the checks.
        auto flag = std::make_shared<CCancelFlag>();
        dlg->SetCancelFlag(flag);
        plat::ClearMessages(loginWindow);
        Show();
        way.close(h);
        Pump();
        EXPECT_TRUE(flag->IsSet());
        EXPECT_FALSE(IsWindowVisible(h));
        // Closing only hides the window, so it survives to be shown again for the next way.
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(plat::CountMessages(loginWindow, WM_AB_LOGINENABLE), 1u);
    }

    // Without a login window and after the call has let its flag go.
    around.login = nullptr;
    auto flag = std::make_shared<CCancelFlag>();
    dlg->SetCancelFlag(flag);
    // The dialog keeps its own reference, so Escape still sets the flag it returns. With no login
    // window, nothing is posted.
    flag.reset();
    plat::ClearMessages(loginWindow);
    Show();
    Key(VK_ESCAPE, false, h);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_TRUE(dlg->CancelFlag()->IsSet());
    EXPECT_EQ(plat::CountMessages(loginWindow, WM_AB_LOGINENABLE), 0u);
}

TEST_F(WebProgressDlgTest, TheMinimiseButtonMinimises) {
    auto flag = std::make_shared<CCancelFlag>();
    dlg->SetCancelFlag(flag);
    Show();
    // The minimise button is 47 px in from the right edge, and it minimises without setting the
    // cancel flag.
    Click(h, CWebProgressDlg::kWidth - 47, 14);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(flag->IsSet());
}

TEST_F(WebProgressDlgTest, ScreenshotDuringASync) {
    Show();
    PostProgressText(h, u"\r\n正在同步共享通讯录...");
    PostMessage(h, WM_AB_PROGRESS, kProgressShow, 0);
    PostMessage(h, WM_AB_PROGRESS, kProgressPercent, 62);
    Pump();
    const std::u16string path = ScreenshotPath(u"monitor_progress_window.png");
    ASSERT_TRUE(SaveScreenshot(h, path));
    Bitmap b = Bitmap::LoadFile(path);
    // The saved picture is exactly the window's fixed size.
    EXPECT_EQ(b.Width(), CWebProgressDlg::kWidth);
    EXPECT_EQ(b.Height(), CWebProgressDlg::kHeight);
}

}  // namespace
