// The task bar's buttons: a window's small icon at the left of its button, as
// it is in the icon file; a window without one, or whose icon is gone, keeps
// the plain button.
#include "tools/desktop/Taskbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "monitor/Controls/SkinDrawing.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/draw/Icon.h"
#include "platform/window/Screenshot.h"

using namespace plat;

namespace {

// Where the buttons are: after the launcher, 200 pixels each with 4 between,
// oldest window first; the icon 8 pixels in, centred in the 32-pixel button.
constexpr int kFirstButton = 132, kButtonStep = 204, kButtonWidth = 200, kButtonTop = 4,
              kButtonHeight = 32;
constexpr int kIconInset = 8, kIconTop = kButtonTop + (kButtonHeight - 16) / 2;

std::vector<uint32_t> Crop(const Bitmap& b, int left, int top, int width, int height) {
    std::vector<uint32_t> all = b.ToArgb(), out;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) out.push_back(all[size_t(y * b.Width() + x)]);
    return out;
}

// The opaque pixels of the icon that the bar shows unchanged at (x, y).
int OpaquePixelsShown(const Bitmap& bar, int x, int y, const Bitmap& icon, int& opaque) {
    int shown = 0;
    opaque = 0;
    for (int j = 0; j < icon.Height(); ++j)
        for (int i = 0; i < icon.Width(); ++i) {
            if (icon.GetAlpha(i, j) != 255) continue;
            ++opaque;
            shown += bar.GetPixel(x + i, y + j) == icon.GetPixel(i, j) ? 1 : 0;
        }
    return shown;
}

}  // namespace

TEST(Taskbar, AWindowsSmallIconIsDrawnAtTheLeftOfItsButtonAndWithoutOneTheButtonStaysPlain) {
    qndesk::DesktopSession session;
    qndesk::ProgramThread& program = session.AddProgram(u"QuillnetM-PluginMonitor.exe", {});
    // Three windows of one title, made in this order: without an icon, with
    // the program's icons, and with a small icon destroyed after it was set.
    std::vector<std::unique_ptr<Window>> windows;
    HWND plain = nullptr, withIcon = nullptr, stale = nullptr;
    ASSERT_TRUE(program.Invoke([&] {
        auto make = [&] {
            windows.push_back(std::make_unique<Window>());
            return windows.back()->CreateEx(0, u"QnTestWindow", u"Quillnet通讯录同步插件",
                                            WS_POPUP | WS_VISIBLE, 300, 200, 330, 230, nullptr);
        };
        plain = make();
        withIcon = make();
        SetWindowIcons(withIcon, kProgramIconId);
        stale = make();
        HICON gone = CreateIconFromBitmap(GetIconImage(LoadResourceIcon(kProgramIconId, 16)));
        SendMessage(stale, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(gone));
        DestroyIcon(gone);
        SetForegroundWindow(withIcon);
    }));
    ASSERT_TRUE(plain < withIcon && withIcon < stale);
    ASSERT_TRUE(session.ShellThread().Invoke([&] { session.Shell().Refresh(); }));
    session.SettleAll();
    session.RepaintAll();
    const HWND bar = session.Shell().Handle();
    const Bitmap shot = CaptureWindow(bar);
    ASSERT_EQ(shot.Width(), qndesk::kScreenWidth);
    const std::u16string dir = JoinPath({Utf8ToUtf16(QN_BINARY_DIR), u"screenshots", u"desktop"});
    CreateDirectories(dir);
    EXPECT_TRUE(shot.SavePng(JoinPath(dir, u"taskbar_icons.png")));

    // The 16 x 16 image of the icon file, pixel for pixel, in the second button.
    const Bitmap icon = GetIconImage(LoadResourceIcon(kProgramIconId, 16));
    ASSERT_EQ(icon.Width(), 16);
    int opaque = 0;
    const int x1 = kFirstButton + kButtonStep;
    EXPECT_EQ(OpaquePixelsShown(shot, x1 + kIconInset, kIconTop, icon, opaque), opaque);
    EXPECT_GT(opaque, 100);
    EXPECT_LT(OpaquePixelsShown(shot, kFirstButton + kIconInset, kIconTop, icon, opaque), opaque / 2);
    // The plain button and the one whose icon is gone look the same (the
    // window with the icon is in front, so neither is).
    const auto button = [&](int i) {
        return Crop(shot, kFirstButton + i * kButtonStep, kButtonTop, kButtonWidth, kButtonHeight);
    };
    EXPECT_EQ(button(0), button(2));

    ASSERT_TRUE(program.Invoke([&] { windows.clear(); }));
}
