// The about box: its version line from "version.txt", one box at a time, a
// new box after closing, and its picture.
#include "monitor/App/aboutDialog.h"
#include "monitor/App/nullDialog.h"
#include "platform/window/Screenshot.h"
#include "support/MonitorTestSupport.h"
#include "support/WindowIcons.h"

using namespace plat;
using qntest::MonitorTest;

namespace {

// Adds nothing to MonitorTest, so each test uses its folder, Factories(), Pump() and LogCount() as
// they stand.
class AboutDialogTest : public MonitorTest {};

TEST_F(AboutDialogTest, TheVersionLineShowsWhatVersionTxtHoldsUpTo255Bytes) {
    // One version.txt content and the version line the box must show for it; a file of exactly "-"
    // stands for no file at all.
    struct Case {
        const char* name;
        std::string file;  // "-": no file
        std::u16string line;
    };
    // The cases check that the line keeps at most 255 bytes of the file (300 sevens become 255),
    // stops at the first zero byte, and turns the last file's bytes into the UTF-16 text shown
    // rather than copying them byte for byte.
    const Case cases[] = {
        {"plain", "1.0.0", u"当前版本：1.0.0"},
        {"missing", "-", u"当前版本："},
        {"300 bytes", std::string(300, '7'), u"当前版本：" + std::u16string(255, u'7')},
        {"ends at a zero byte", std::string("2.1\0junk", 8), u"当前版本：2.1"},
        {"gbk text", "\xb2\xe2\xca\xd4" "3.0", u"当前版本：测试3.0"},
    };
    nullDialog monitor(Factories());
    ASSERT_TRUE(monitor.MakeWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting first keeps one case's file from reaching the next, which the "missing" case
        // relies on.
        DeleteFile(folder.Join(u"version.txt"));
        if (c.file != "-") WriteFile(folder.Join(u"version.txt"), c.file);
        monitor.ShowAboutBox(nullptr);
        ASSERT_NE(monitor.AboutBox(), nullptr);
        EXPECT_EQ(monitor.AboutBox()->VersionLine(), c.line);
        EXPECT_TRUE(qntest::HasProgramIcons(monitor.AboutBox()->GetSafeHwnd()));
        // Closing and pumping before the next case means each case gets a new box, so the
        // destructor line is counted once per case.
        monitor.CloseAboutBox();
        Pump();
    }
    // Over all five cases the log holds the "file open: " line only once, not once per read.
    EXPECT_EQ(LogCount("file open: "), 1u);
    EXPECT_EQ(LogCount("~aboutDialog"), std::size(cases));
}

// Asking again while a box is open must hand back the same box and bring it forward, even with
// another top window in front.
TEST_F(AboutDialogTest, OneBoxAtATimeAndANewOneAfterClosing) {
    nullDialog monitor(Factories());
    ASSERT_TRUE(monitor.MakeWindow());
    monitor.ShowAboutBox(nullptr);
    aboutDialog* first = monitor.AboutBox();
    ASSERT_NE(first, nullptr);
    const HWND box = first->GetSafeHwnd();
    qntest::ScriptedWindow other;
    other.MakeTop(u"OpusApp", u"文档1 - 邮件");
    SetForegroundWindow(other.Handle());

    monitor.ShowAboutBox(nullptr);
    EXPECT_EQ(monitor.AboutBox(), first);
    EXPECT_EQ(GetForegroundWindow(), box);
    // No second window with the box's title follows the first in the window list.
    EXPECT_EQ(FindWindowEx(nullptr, box, nullptr, u"关于Quillnet"), nullptr);

    // Its close button.
    PostMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(330 - 16, 15));
    // The press and release land at (314, 15) in the box's client area, where the test expects its
    // close button.
    PostMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(330 - 16, 15));
    // Pump delivers both posted messages; the click must destroy the window, clear AboutBox() and
    // run the destructor once.
    Pump();
    EXPECT_EQ(monitor.AboutBox(), nullptr);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(LogCount("~aboutDialog"), 1u);

    monitor.ShowAboutBox(nullptr);
    ASSERT_NE(monitor.AboutBox(), nullptr);
    // A box made after closing has a new window handle.
    EXPECT_NE(monitor.AboutBox()->GetSafeHwnd(), box);
    // A close request closes it as well.
    PostMessage(monitor.AboutBox()->GetSafeHwnd(), WM_CLOSE);
    Pump();
    EXPECT_EQ(monitor.AboutBox(), nullptr);
}

// Nothing in the box takes a key: Escape and Enter close it. It is owned by
// the window it was asked from.
TEST_F(AboutDialogTest, EscapeAndEnterCloseTheBoxItsAskerOwnsIt) {
    nullDialog monitor(Factories());
    ASSERT_TRUE(monitor.MakeWindow());
    qntest::ScriptedWindow book;
    book.MakeTop(u"#32770", u"Quillnet企业邮箱通讯录");
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        // The box is asked from the scripted window, so that window must be its owner.
        monitor.ShowAboutBox(book.Handle());
        ASSERT_NE(monitor.AboutBox(), nullptr);
        const HWND box = monitor.AboutBox()->GetSafeHwnd();
        EXPECT_EQ(GetWindow(box, GW_OWNER), book.Handle());
        // The key goes to the box itself; both Escape and Enter must destroy it.
        PostMessage(box, WM_KEYDOWN, key, 0);
        Pump();
        EXPECT_EQ(monitor.AboutBox(), nullptr);
        EXPECT_FALSE(IsWindow(box));
    }
}

TEST_F(AboutDialogTest, Screenshot) {
    CopyFile(JoinPath(Utf8ToUtf16(QN_PROGRAM_DIR), u"version.txt"), folder.Join(u"version.txt"),
             false);
    nullDialog monitor(Factories());
    ASSERT_TRUE(monitor.MakeWindow());
    monitor.ShowAboutBox(nullptr);
    ASSERT_NE(monitor.AboutBox(), nullptr);
    // Pumping first lets the box paint before it is captured; the picture must have exactly kWidth
    // by kHeight pixels.
    Pump();
    const std::u16string path = ScreenshotPath(u"about_box.png");
    ASSERT_TRUE(SaveScreenshot(monitor.AboutBox()->GetSafeHwnd(), path));
    Bitmap b = Bitmap::LoadFile(path);
    EXPECT_EQ(b.Width(), aboutDialog::kWidth);
    EXPECT_EQ(b.Height(), aboutDialog::kHeight);
}

}  // namespace
