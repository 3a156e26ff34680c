// Pictures of the skinned windows, written to build/screenshots for a person
// to look at: a message box, a bubble tip and a frame with every control kind.
#include "support/ControlsTestSupport.h"
#include "support/DesktopTestSupport.h"
#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/BubbleTipDlg.h"
#include "monitor/Controls/MsgBoxDlg.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/draw/Icon.h"
#include "platform/window/Screenshot.h"

using namespace plat;
using qntest::ControlsTest;
using qntest::RecordingFrame;

namespace {

// Loads the saved picture back from disk and checks its size against the size the window was
// expected to have. The ASSERT leaves only this helper, so the calling loop goes on to the next
// picture.
void ExpectPicture(std::u16string_view path, int width, int height) {
    Bitmap b = Bitmap::LoadFile(path);
    ASSERT_FALSE(b.IsNull()) << Utf16ToUtf8(path);
    EXPECT_EQ(b.Width(), width);
    EXPECT_EQ(b.Height(), height);
}

// Every kind of windowless control on the login background.
void FrameWithEveryKind(RecordingFrame& g) {
    // The background is read from the image pack, through its index file and its data file, and
    // not from a loose file.
    g.SetBackgroundBitmap(LoadPackBitmap(u"login_bg.png", ImagePackIndexPath(), ImagePackDataPath()));
    PackImage header = LoadPackImage(u"btn_main_header.png");
    PackImage button = LoadPackImage(u"btn_normal.png");
    PackImage check = LoadPackImage(u"btn_check.png");

    CExControl& title = g.AddControl(8, kExStaticText);
    g.SetBounds(title, 10, 9, 200, 15);
    title.SetFont(15, FW_SEMIBOLD, false, false, u"Arial");
    title.SetColours(kSkinTitleColour, kSkinTitleColour);
    title.SetCaption(u"Quillnet通讯录同步插件");
    CExControl& close = g.AddControl(1, kExPushButton);
    // The close and minimise buttons take their faces from one header strip and differ only in the
    // arguments passed here.
    g.SetImageStrip(close, header, 33, 25, 4, 0, 50);
    // A left edge of 330 - 33 = 297 puts the close button's right edge on x = 330, the frame width
    // checked in the picture below.
    g.SetBounds(close, 330 - 33, 2, 33, 25);
    CExControl& minimise = g.AddControl(2, kExPushButton);
    g.SetImageStrip(minimise, header, 28, 25, 4, 0, 25);
    // A left edge of 330 - 61 = 269 plus a width of 28 ends at 297, so the minimise button sits
    // flush against the close button.
    g.SetBounds(minimise, 330 - 61, 2, 28, 25);
    // Setting the hover flag directly makes the picture show the hover face without any mouse
    // movement.
    minimise.m_hover = true;

    CExControl& text = g.AddControl(20, kExStaticText);
    g.SetBounds(text, 25, 48, 285, 15);
    // Each segment carries its own colour, so only the count "12" is drawn in red inside the
    // otherwise dark sentence.
    text.SetSegments({{u"搜索到联系人 ", false, RGB(25, 25, 25)},
                      {u"12", false, RGB(220, 0, 0)},
                      {u" 个！", false, RGB(25, 25, 25)}});
    CExControl& image = g.AddControl(21, kExImage);
    image.m_bitmap = GetIconImage(LoadResourceIcon(kProgramIconId, 32));
    g.SetBounds(image, 25, 72, 32, 32);
    CExControl& centred = g.AddControl(22, kExStaticText);
    g.SetBounds(centred, 65, 80, 240, 15);
    centred.m_alignCentre = true;
    centred.SetCaption(u"静态文字，居中对齐");

    CExControl& remember = g.AddControl(6, kExCheckBox);
    // Check and option boxes use an eight-frame strip, the same count the dialog tests give check
    // boxes.
    g.SetImageStrip(remember, check, 0, 0, 8);
    g.SetBounds(remember, 24, 134, 85, 15);
    remember.SetCaption(u"记住密码");
    // Starting checked, the box shows the ticked face, while the box beside it stays unticked for
    // comparison.
    remember.m_checked = 1;
    CExControl& automatic = g.AddControl(7, kExCheckBox);
    g.SetImageStrip(automatic, check, 0, 0, 8);
    g.SetBounds(automatic, 113, 134, 85, 15);
    automatic.SetCaption(u"自动登录");
    CExControl& option = g.AddControl(9, kExOptionBox);
    g.SetImageStrip(option, check, 0, 0, 8);
    g.SetBounds(option, 24, 112, 85, 15);
    option.SetCaption(u"选项按钮");
    option.m_enabled = false;

    CExControl& link = g.AddControl(11, kExLinkText);
    g.SetBounds(link, 245, 135, 75, 15);
    link.SetColours(kExLinkMarkerColour, kExLinkMarkerColour);
    link.SetCaption(u"服务器设置");

    CExControl& press = g.AddControl(12, kExPressButton);
    g.SetImageStrip(press, button);
    // Each bottom button's top is 230 - 32 = 198, so with a height of 23 it ends at 221. Lefts of
    // 100, 170 and 240 with a width of 65 leave 5 pixels between neighbours.
    g.SetBounds(press, 330 - 230, 230 - 32, 65, 23);
    press.SetCaption(u"已按下");
    press.m_down = true;
    CExControl& disabled = g.AddControl(13, kExPushButton);
    g.SetImageStrip(disabled, button);
    g.SetBounds(disabled, 330 - 160, 230 - 32, 65, 23);
    disabled.SetCaption(u"不可用");
    disabled.m_enabled = false;
    CExControl& signIn = g.AddControl(3, kExPushButton);
    g.SetImageStrip(signIn, button);
    g.SetBounds(signIn, 330 - 90, 230 - 32, 65, 23);
    signIn.SetCaption(u"登录");
    // The flag that draws the focus rectangle is set together with the focus, so the picture shows
    // the outline as well.
    signIn.m_focused = signIn.m_drawsFocusRect = true;
}

}  // namespace

TEST_F(ControlsTest, ScreenshotsOfTheBoxTheTipAndAFrameWithEveryControlKind) {
    qntest::ScriptedWindow owner;
    owner.MakeTop(u"Owner", u"", WS_POPUP);

    // Both message boxes and the tip are owned by one hidden popup. This gives each of them an
    // owner without adding another visible window to the desktop shot.
    CMsgBoxDlg question(owner.Handle(), u"您确定要退出，更换其他帐户登录吗？", u"更换帐户", 1, true);
    question.SetSizeClass(1);
    question.SetIconIndex(1);
    ASSERT_TRUE(question.Create(nullptr));
    ShowWindow(question.GetSafeHwnd(), SW_SHOW);
    CMsgBoxDlg notice(owner.Handle(),
                      u"同步完成。\n个人通讯录共 128 位联系人，共享通讯录共 2046 位联系人，"
                      u"已全部保存到本机。",
                      u"", 0, true);
    ASSERT_TRUE(notice.Create(nullptr));
    ShowWindow(notice.GetSafeHwnd(), SW_SHOW);

    // The tip is created on the heap and is not deleted by this test.
    auto* tip = new CBubbleTipDlg(owner.Handle(), 0);
    tip->SetTitle(u"同步web联系人");
    tip->SetText(u"网络连接超时，请检查网络连接后再试。");
    ASSERT_TRUE(tip->Create());

    RecordingFrame frame(132);
    frame.init = FrameWithEveryKind;
    ASSERT_TRUE(frame.Create(nullptr));
    // Corners are rounded before the window is shown, so the first picture already has the cut
    // outline.
    frame.SetRoundRegion(5, true);
    ShowWindow(frame.GetSafeHwnd(), SW_SHOW);
    // Lets 600 ms of simulated time pass, so any timer-driven drawing has run before the pictures
    // are taken.
    Advance(600);

    // Some sizes are taken from the window itself and others are fixed. Each fixed number is the
    // size its picture must have.
    struct Shot {
        HWND window;
        std::u16string name;
        int w, h;
    } shots[] = {
        {question.GetSafeHwnd(), u"msgbox_question.png", question.Width(), 150},
        {notice.GetSafeHwnd(), u"msgbox_notice.png", 360, notice.Height()},
        {tip->GetSafeHwnd(), u"bubble_tip.png", 220, 130},
        {frame.GetSafeHwnd(), u"frame_controls.png", 330, 230},
    };
    // Each window is captured, written under its name, and then read back and measured.
    for (const Shot& s : shots) {
        std::u16string path = ScreenshotPath(s.name);
        ASSERT_TRUE(SaveScreenshot(s.window, path));
        ExpectPicture(path, s.w, s.h);
    }
    std::u16string desktop = ScreenshotPath(u"desktop_boxes.png");
    // A null window captures the whole simulated desktop, which is expected to be 1920 by 1080.
    ASSERT_TRUE(SaveScreenshot(nullptr, desktop));
    ExpectPicture(desktop, 1920, 1080);
}
