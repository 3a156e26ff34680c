/*
 * Builds the about box and reads the version line it shows. OnInitDialog fixes the box's size
 * first, then places the four controls from kLayout against the client rectangle and styles them.
 * Every way of closing the box (the button, Escape, Enter, OK, Cancel) goes to
 * CMonitorLink::CloseAboutBox, which leaves the destroying to the monitor window.
 */
#include "monitor/App/aboutDialog.h"

#include <algorithm>
#include <iterator>

#include "monitor/Files/FileCook.h"
#include "monitor/Files/Log.h"
#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

const char16_t kCopyrightText[] = u"Copyright © 2026 Quillnet 企业邮箱  版权所有";
// Only this many bytes of version.txt are ever read.
constexpr uint32_t kMaxVersionBytes = 255;

// A negative x counts from the right edge; a width of 0 or less is the client
// width plus it.
struct ControlPlace {
    aboutDialog::ControlId id;
    ExControlKind kind;
    int x, y, width, height;
};
// Example: the close button's x of -32 puts it at client right minus 32. The title's width of -40
// makes it the client width minus 40.
constexpr ControlPlace kLayout[] = {
    {aboutDialog::kClose, kExPushButton, -32, 0, 32, 30},
    {aboutDialog::kTitle, kExStaticText, 10, 10, -40, 15},
    {aboutDialog::kVersion, kExStaticText, 28, 78, -40, 16},
    {aboutDialog::kCopyright, kExStaticText, 28, 98, -40, 16},
};

}  // namespace

std::u16string ReadVersionText() {
    const std::u16string path = JoinPath(ProgramFolder(), u"version.txt");
    CFileCook file(kDiskFullNotice);
    if (!file.Open(path, File::kRead)) {
        WRITE_LOGF(u"file open: %s %s\r\n", path, LastErrorText());
        return {};
    }
    // The buffer is cut to the bytes actually read, then at the first zero byte. When there is no
    // zero, find gives npos and min keeps the whole read.
    std::string bytes(kMaxVersionBytes, '\0');
    bytes.resize(file.Read(bytes.data(), kMaxVersionBytes));
    file.Close();
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    std::u16string text;
    MultiByteToWide(AnsiCodePage(), bytes, text);
    return text;
}

aboutDialog::aboutDialog(CMonitorLink& monitor) : CExDialog(kTemplateId), m_monitor(monitor) {}

aboutDialog::~aboutDialog() { WRITE_LOG(u"~aboutDialog\r\n"); }

bool aboutDialog::OnInitDialog() {
    CExDialog::OnInitDialog();
    // The size is set before GetClientRect below, so the layout uses the fixed 330 by 160 box.
    SetWindowPos(m_hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(m_hWnd, u"关于Quillnet");
    SetWindowIcons(m_hWnd, kProgramIconId);
    SetRoundRegion(5, true);

    m_versionLine = Format(u"当前版本：%s", ReadVersionText());
    m_closeImage = LoadPackImage(u"btn_close.png");
    SetBackgroundBitmap(LoadPackBitmap(u"about_bg.png", ImagePackIndexPath(), ImagePackDataPath()));

    RECT c;
    GetClientRect(m_hWnd, c);
    // This order must match kLayout entry by entry, because the loop pairs them by index.
    CExControl* controls[] = {&m_close, &m_title, &m_version, &m_copyright};
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const ControlPlace& p = kLayout[i];
        AddControl(*controls[i], p.id, p.kind);
        SetBounds(*controls[i], p.x < 0 ? c.right + p.x : p.x, p.y,
                  p.width <= 0 ? c.right + p.width : p.width, p.height);
    }
    SetImageStrip(m_close, m_closeImage, 0, 0, 3);
    m_close.SetTooltip(u"关闭");
    m_title.SetFont(15, FW_SEMIBOLD, false, false, u"Arial");
    m_title.SetColours(kSkinTitleColour, kSkinTitleColour);
    m_title.SetCaption(u"关于Quillnet");
    m_version.SetColours(kSkinTextColour, kSkinTextColour);
    m_version.SetCaption(m_versionLine);
    m_copyright.SetColours(kSkinTextColour, kSkinTextColour);
    m_copyright.SetCaption(kCopyrightText);
    return true;
}

// Only the close button acts; the other controls are static text.
void aboutDialog::OnControlNotify(int id) {
    if (id == kClose) m_monitor.CloseAboutBox();
}

bool aboutDialog::PreTranslateMessage(plat::MSG& msg) {
    if (msg.message == plat::WM_KEYDOWN && (msg.wParam == plat::VK_ESCAPE || msg.wParam == plat::VK_RETURN)) {
        // The monitor window frees the box later: it is still whole on return.
        m_monitor.CloseAboutBox();
        return true;
    }
    return CExDialog::PreTranslateMessage(msg);
}
