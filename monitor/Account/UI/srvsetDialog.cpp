/*
 * Runs the server settings window. It lays out its buttons and labels from a table and makes six
 * edit boxes, a host and a port for each of the mail, SMTP and POP servers, filled from the saved
 * settings. The port boxes are kept to digits. The settings are written back only through OK.
 * Every way of closing goes through Close, which destroys the window once and then tells the
 * owner.
 */
#include "monitor/Account/UI/srvsetDialog.h"

#include "monitor/Account/UI/FrameLayout.h"
#include "monitor/Account/ServerSettingsForm.h"
#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinPackImage.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

// This is the same close strip as in the login window, row 50 of the header image.
constexpr FrameStrip kHeaderStrip{u"btn_main_header.png", 33, 25, 4, 50};
constexpr FrameStrip kButtonStrip{u"btn_normal.png"};

// "SMTP服务器：" needs a little more than its 74 pixels in the fonts that stand
// in for "宋体": the labels start a few pixels further left and still end
// where the boxes begin.
constexpr int kLabelX = 34, kLabelWidth = 80;

// The six labels sit 30 pixels apart, 2 pixels above their edit box in kEdits.
constexpr FrameControlEntry kControls[] = {
    {srvsetDialog::kCloseButton, kExPushButton, FrameAnchor::kTopRight, 33, 2, 0, 0, nullptr,
     kHeaderStrip, FrameTextStyle::kPlain},
    {srvsetDialog::kOkButton, kExPushButton, FrameAnchor::kBottomRight, 155, 32, 0, 0, u"确定",
     kButtonStrip, FrameTextStyle::kPlain},
    {srvsetDialog::kCancelButton, kExPushButton, FrameAnchor::kBottomRight, 85, 32, 0, 0, u"取消",
     kButtonStrip, FrameTextStyle::kPlain},
    {srvsetDialog::kTitleText, kExStaticText, FrameAnchor::kTopLeft, 10, 9, 200, 13, u"服务器设置",
     kNoStrip, FrameTextStyle::kTitle},
    {srvsetDialog::kFirstLabel + 0, kExStaticText, FrameAnchor::kTopLeft, kLabelX, 47, kLabelWidth,
     13, u"邮局服务器：", kNoStrip, FrameTextStyle::kLabel},
    {srvsetDialog::kFirstLabel + 1, kExStaticText, FrameAnchor::kTopLeft, kLabelX, 77, kLabelWidth,
     13, u"端口：", kNoStrip, FrameTextStyle::kLabel},
    {srvsetDialog::kFirstLabel + 2, kExStaticText, FrameAnchor::kTopLeft, kLabelX, 107, kLabelWidth,
     13, u"SMTP服务器：", kNoStrip, FrameTextStyle::kLabel},
    {srvsetDialog::kFirstLabel + 3, kExStaticText, FrameAnchor::kTopLeft, kLabelX, 137, kLabelWidth,
     13, u"端口：", kNoStrip, FrameTextStyle::kLabel},
    {srvsetDialog::kFirstLabel + 4, kExStaticText, FrameAnchor::kTopLeft, kLabelX, 167, kLabelWidth,
     13, u"POP服务器：", kNoStrip, FrameTextStyle::kLabel},
    {srvsetDialog::kFirstLabel + 5, kExStaticText, FrameAnchor::kTopLeft, kLabelX, 197, kLabelWidth,
     13, u"端口：", kNoStrip, FrameTextStyle::kLabel},
};

struct EditSpec {
    srvsetDialog::EditId id;
    int x, y, width, height;
    int limit;
};
constexpr int kHostLimit = 256, kPortLimit = 5;
// In the order of the edits array: host and port of each row.
constexpr EditSpec kEdits[] = {
    {srvsetDialog::kMailHostEdit, 114, 45, 133, 18, kHostLimit},
    {srvsetDialog::kMailPortEdit, 114, 75, 65, 18, kPortLimit},
    {srvsetDialog::kSmtpHostEdit, 114, 105, 133, 18, kHostLimit},
    {srvsetDialog::kSmtpPortEdit, 114, 135, 65, 18, kPortLimit},
    {srvsetDialog::kPopHostEdit, 114, 165, 133, 18, kHostLimit},
    {srvsetDialog::kPopPortEdit, 114, 195, 65, 18, kPortLimit},
};
// Values, OnInitDialog and Edit index m_edits by the position in this table.
static_assert(std::size(kEdits) == 6);

bool IsPortEdit(int id) {
    return id == srvsetDialog::kMailPortEdit || id == srvsetDialog::kSmtpPortEdit ||
           id == srvsetDialog::kPopPortEdit;
}

// The background's bands: the title and the footer as drawn, the middle stretched.
constexpr int kTopBand = 60, kBottomBand = 40;

}  // namespace

srvsetDialog::srvsetDialog(CServerSettingsOwner& owner)
    : CExDialog(kTemplateId), m_owner(owner), m_systemMenu(AccountSystemMenu()) {}

// The window is shown and brought to the front at once, since it opens from a click on the link.
bool srvsetDialog::MakeWindow() {
    if (!Create(nullptr)) return false;
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    return true;
}

// Searches kEdits for the id and returns the matching box, or null for an id not in the table.
CEditEn* srvsetDialog::Edit(EditId id) {
    for (size_t i = 0; i < std::size(kEdits); ++i)
        if (kEdits[i].id == id) return &m_edits[i];
    return nullptr;
}

// The positions 0 to 5 follow the order of kEdits: mail, SMTP and POP, each host before its port.
ServerSettings srvsetDialog::Values() const {
    ServerSettings s;
    s.mailHost = m_edits[0].GetText();
    s.mailPort = m_edits[1].GetText();
    s.smtpHost = m_edits[2].GetText();
    s.smtpPort = m_edits[3].GetText();
    s.popHost = m_edits[4].GetText();
    s.popPort = m_edits[5].GetText();
    return s;
}

bool srvsetDialog::OnInitDialog() {
    CExDialog::OnInitDialog();
    SetWindowIcons(m_hWnd, kProgramIconId);
    SetNoResizing(true);
    SetRoundRegion(5, true);
    SetBackgroundBitmap(LoadPackBitmap(u"login_bg.png", ImagePackIndexPath(), ImagePackDataPath()));
    PlaceFrameControls(*this, kControls, kWidth, kHeight);
    GetControl(kCloseButton)->SetTooltip(u"关闭");

    // The saved settings are read once; the boxes start with them whether or not they are later
    // saved.
    const ServerSettings saved = ReadServerSettings();
    const std::u16string* values[] = {&saved.mailHost, &saved.mailPort, &saved.smtpHost,
                                      &saved.smtpPort, &saved.popHost,  &saved.popPort};
    for (size_t i = 0; i < std::size(kEdits); ++i) {
        const EditSpec& e = kEdits[i];
        m_edits[i].CreateChild(m_hWnd, e.id, e.x, e.y, e.width, e.height);
        m_edits[i].SetLimitText(e.limit);
        // A letter typed over a selected port must not empty the box.
        m_edits[i].SetDigitsOnly(IsPortEdit(e.id));
        m_edits[i].SetText(*values[i]);
        AddTabStop(m_edits[i].GetSafeHwnd());
    }
    AddTabStop(*GetControl(kOkButton));
    AddTabStop(*GetControl(kCancelButton));
    // The focus starts on the mail host with its text selected.
    SetFocus(m_edits[0].GetSafeHwnd());
    m_edits[0].SetSel(0, -1);
    return true;
}

void srvsetDialog::OnControlNotify(int id) {
    // Only OK saves; close and cancel discard the boxes' contents.
    if (id == kOkButton) Close(true);
    if (id == kCloseButton || id == kCancelButton) Close(false);
}

void srvsetDialog::OnChildTextChanged(HWND child) {
    const int id = GetDlgCtrlID(child);
    // Host boxes are not checked; only port text is filtered.
    if (!IsPortEdit(id)) return;
    CEditEn& edit = *Edit(EditId(id));
    const std::u16string text = edit.GetText();
    // Text that is already valid is left alone, so the caret the user set stays where it is.
    if (IsValidPortText(text)) return;
    const std::u16string filtered = FilterPortText(text);
    edit.SetText(filtered);
    // The caret goes to the end of the filtered text.
    edit.SetSel(int(filtered.size()), int(filtered.size()));
}

// Fills the client area with white and then draws the image in three bands stretched to the client
// width. The top 60 and bottom 40 rows keep their height; the middle is stretched. For example,
// with a client 300 high and an image 230 high, image rows 60 to 190 fill rows 60 to 260.
void srvsetDialog::PaintBackground(Canvas& dc) {
    RECT c;
    GetClientRect(m_hWnd, c);
    dc.FillSolidRect(c, RGB(255, 255, 255));
    const Bitmap& bg = BackgroundBitmap();
    // Without a background image only the white fill is drawn.
    if (bg.IsNull()) return;
    const int bw = bg.Width(), bh = bg.Height();
    dc.StretchBlt({0, 0, c.right, kTopBand}, bg, {0, 0, bw, kTopBand});
    dc.StretchBlt({0, kTopBand, c.right, c.bottom - kBottomBand}, bg,
                  {0, kTopBand, bw, bh - kBottomBand});
    dc.StretchBlt({0, c.bottom - kBottomBand, c.right, c.bottom}, bg,
                  {0, bh - kBottomBand, bw, bh});
}

LRESULT srvsetDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // A close from the system menu or Alt+F4 never saves.
        Close(false);
        return 0;
    }
    return CExDialog::OnMessage(message, wParam, lParam);
}

void srvsetDialog::Close(bool save) {
    // A second call, or a call after the window is gone, does nothing.
    if (m_closing || !m_hWnd) return;
    m_closing = true;
    // The settings are saved before DestroyWindow, because Values reads the edit boxes.
    if (save) WriteServerSettings(Values());
    DestroyWindow();
    // Last: the owner may let this object go.
    m_owner.ServerSettingsClosed();
}
