/*
 * Builds and runs the skinned progress box. OnInitDialog sizes the box, centres it in the work
 * area, loads the images, creates the five controls from kLayout and the bar as its own child, and
 * then shows the current state. PlaceControls resolves each layout entry against the client area,
 * and Redraw copies the title, status line and percent into the controls. Every way of closing
 * goes to CancelByUser, and WM_AB_PROGRESS goes to OnProgress.
 */
#include "monitor/AddressBookSync/UI/WebProgressDlg.h"

#include <iterator>

#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

enum class Art { None, Caption, Button };

// One control of the window. A negative x or y counts from the right or bottom
// edge of the client area; a width of 0 or less is the client width plus it.
struct ControlPlace {
    CWebProgressDlg::ControlId id;
    ExControlKind kind;
    int x, y, width, height;
    Art art;
    int stripTop;  // row of the caption-button strip
    const char16_t* caption;
};

// The entries pair by index with the control arrays in OnInitDialog and PlaceControls, so the
// order must match those arrays.
constexpr ControlPlace kLayout[] = {
    {CWebProgressDlg::kClose, kExPushButton, -33, 2, 33, 25, Art::Caption, 50, u""},
    {CWebProgressDlg::kMinimise, kExPushButton, -61, 2, 28, 25, Art::Caption, 25, u""},
    {CWebProgressDlg::kCancel, kExPushButton, -80, -35, 65, 23, Art::Button, 0, u"取消"},
    {CWebProgressDlg::kTitle, kExStaticText, 10, 10, -50, 15, Art::None, 0, u""},
    {CWebProgressDlg::kStatus, kExStaticText, 25, 48, -50, 15, Art::None, 0, u""},
};
// The bar is a child window of its own.
constexpr RECT kBarPlace = {20, 69, -20, 83};
constexpr int kBarId = 1000;

// With a client width of 290, an x of -80 gives 210 and a width of -50 gives 240. A width of 0
// gives the full 290.
int Resolve(int v, int extent) { return v < 0 ? extent + v : v; }
int ResolveSize(int v, int extent) { return v <= 0 ? extent + v : v; }

}  // namespace

CWebProgressDlg::CWebProgressDlg(CSyncWindows& windows)
    : CExDialog(kTemplateId), m_windows(windows) {}

bool CWebProgressDlg::OnInitDialog() {
    CExDialog::OnInitDialog();
    // Size and position are set separately, and the centring uses the constants. For example, in a
    // work area 1920 wide starting at 0, the left edge becomes (1920-290)/2 = 815.
    SetWindowPos(m_hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    RECT wa;
    GetWorkArea(wa);
    SetWindowPos(m_hWnd, nullptr, wa.left + (wa.Width() - kWidth) / 2,
                 wa.top + (wa.Height() - kHeight) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetRoundRegion(5, true);
    // A window with no title yet still shows kSyncTitle in its caption.
    SetWindowText(m_hWnd, Title().empty() ? kSyncTitle : Title());
    SetWindowIcons(m_hWnd, kProgramIconId);

    m_background = LoadPackImage(u"msgbox_bg.png");
    m_buttonImage = LoadPackImage(u"btn_normal.png");
    m_headerImage = LoadPackImage(u"btn_main_header.png");
    CExControl* controls[] = {&m_close, &m_minimise, &m_cancel, &m_title, &m_status};
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const ControlPlace& p = kLayout[i];
        CExControl& c = *controls[i];
        AddControl(c, p.id, p.kind);
        // Caption buttons take art from the header image at row stripTop, sized to the button. The
        // cancel button uses the plain button image.
        if (p.art == Art::Caption)
            SetImageStrip(c, m_headerImage, p.width, p.height, 4, 0, p.stripTop);
        if (p.art == Art::Button) SetImageStrip(c, m_buttonImage, 0, 0, 4);
        c.SetCaption(p.caption);
    }
    m_close.SetTooltip(u"关闭");
    m_minimise.SetTooltip(u"最小化");
    m_title.SetFont(12, FW_SEMIBOLD, false, false, u"宋体");
    m_title.SetColours(kSkinTitleColour, kSkinTitleColour);
    m_status.SetColours(kSkinTextColour, kSkinTextColour);

    RECT c;
    GetClientRect(m_hWnd, c);
    m_bar.Create(m_hWnd, kBarId,
                 {kBarPlace.left, kBarPlace.top, Resolve(kBarPlace.right, c.right), kBarPlace.bottom});
    // A range of 0 to 100 matches the percent that OnProgress clamps.
    m_bar.SetRange(0, 100);
    PlaceControls();
    // On creation the title and text show as after command 3.
    OnProgress(kProgressShow, 0);
    return true;
}

void CWebProgressDlg::PlaceControls() {
    RECT c;
    GetClientRect(m_hWnd, c);
    CExControl* controls[] = {&m_close, &m_minimise, &m_cancel, &m_title, &m_status};
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const ControlPlace& p = kLayout[i];
        SetBounds(*controls[i], Resolve(p.x, c.right), Resolve(p.y, c.bottom),
                  ResolveSize(p.width, c.right), p.height);
    }
}

void CWebProgressDlg::Redraw() {
    // Before the window exists, only the stored state changes.
    if (!m_hWnd) return;
    m_title.SetCaption(Title());
    m_status.SetCaption(StatusLine());
    m_bar.SetPos(Percent());
    // The whole box is erased and repainted so the background is drawn under the new captions.
    InvalidateRect(m_hWnd, nullptr, true);
}

void CWebProgressDlg::OnControlNotify(int id) {
    switch (id) {
        case kClose:
        case kCancel:
            CancelByUser();
            break;
        case kMinimise:
            ShowWindow(m_hWnd, SW_MINIMIZE);
            break;
        default:
            break;
    }
}

bool CWebProgressDlg::PreTranslateMessage(MSG& msg) {
    // Enter and Escape are consumed here and cancel, so the dialog's own key handling never sees
    // them.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        CancelByUser();
        return true;
    }
    return CExDialog::PreTranslateMessage(msg);
}

LRESULT CWebProgressDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_AB_PROGRESS) {
        OnProgress(wParam, lParam);
        return 0;
    }
    return CExDialog::OnMessage(message, wParam, lParam);
}

void CWebProgressDlg::PaintBackground(Canvas& dc) {
    RECT c;
    GetClientRect(m_hWnd, c);
    // The nine-part image is drawn over white, so any transparent parts show as white.
    dc.FillSolidRect(c, RGB(255, 255, 255));
    DrawNinePart(dc, m_background.get(), c.right, c.bottom);
}
