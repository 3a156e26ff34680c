/*
 * Shows one contact of the address book in a 528 × 424 window: a tab column on the left and five
 * page windows stacked at (133, 43), of which only the current one is visible. Load reads the
 * contact into m_card. OnInitDialog, or ShowContact while the card is open, then calls
 * ShowPage(1), FillPages and ApplyReadOnly in that order. Tab clicks come back through
 * OnControlNotify to ShowPage. Closing destroys the windows and posts WM_AB_CARDCLOSED, after
 * which only the address book may free the object.
 */
#include "monitor/CardSetup/UI/CardSetupDlg.h"

#include "monitor/CardSetup/UI/CardBaseSetupDlg.h"
#include "monitor/CardSetup/UI/CardCompanySetupDlg.h"
#include "monitor/CardSetup/UI/CardDemoSetupDlg.h"
#include "monitor/CardSetup/UI/CardDetailSetupDlg.h"
#include "monitor/CardSetup/UI/CardFamilySetupDlg.h"
#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinPackImage.h"
#include "monitor/Contracts/Messages.h"
#include "monitor/Controls/SkinDrawing.h"

using namespace plat;

namespace {

const char16_t kCardTitle[] = u"联系人卡片";
constexpr int kWidth = 528, kHeight = 424;
// Pages are 390 × 330, so at (133, 43) they end at 523 × 373, inside the window and above the
// buttons at y 389.
constexpr int kPageX = 133, kPageY = 43;
const char16_t* const kTabs[] = {u"基本资料", u"详细资料", u"公司资料", u"家庭资料", u"备注资料"};

struct Element {
    int id;
    ExControlKind kind;
    const char16_t* image;
    // Example: x −32 gives 528 − 32 = 496; y −35 gives 424 − 35 = 389.
    int x, y, width, height;  // negative x and y count from the right and bottom
    const char16_t* caption;
};
constexpr Element kElements[] = {
    {kCardClose, kExPushButton, u"btn_close.png", -32, 0, 0, 0, u""},
    {kCardHeading, kExStaticText, nullptr, 15, 10, 200, 16, kCardTitle},
    {kCardSubHeading, kExStaticText, nullptr, 25, 45, 60, 15, u"卡片信息"},
    {kCardConfirm, kExPushButton, u"btn_normal.png", -150, -35, 0, 0, u"确定"},
    {kCardCancel, kExPushButton, u"btn_normal.png", -80, -35, 0, 0, u"取消"},
};

}  // namespace

CCardSetupDlg::CCardSetupDlg(HWND addressBook)
    : CExDialog(kTemplateId), m_addressBook(addressBook) {
    // Only the page objects exist here; their windows are made in OnInitDialog, under this window.
    m_pages[0] = std::make_unique<CCardBaseSetupDlg>();
    m_pages[1] = std::make_unique<CCardDetailSetupDlg>();
    m_pages[2] = std::make_unique<CCardCompanySetupDlg>();
    m_pages[3] = std::make_unique<CCardFamilySetupDlg>();
    m_pages[4] = std::make_unique<CCardDemoSetupDlg>();
}

CCardSetupDlg::~CCardSetupDlg() {
    // The pages are released before this window is destroyed, so each page's destructor destroys
    // its own window first.
    for (auto& page : m_pages) page.reset();
    if (GetSafeHwnd()) DestroyWindow();
}

bool CCardSetupDlg::Open(const std::u16string& dbPath, int id, bool shared) {
    // Load must precede Create, because OnInitDialog fills the pages from m_card.
    Load(dbPath, id, shared);
    // On failure the contact is loaded but nothing is shown.
    if (!Create(nullptr)) return false;
    ShowInFront(m_hWnd);
    return true;
}

void CCardSetupDlg::ShowContact(const std::u16string& dbPath, int id, bool shared) {
    Load(dbPath, id, shared);
    // ShowPage returns at once if page 1 is already shown, so only the tabs of a different page
    // change.
    ShowPage(1);
    FillPages();
    ApplyReadOnly();
    InvalidateRect(m_hWnd, nullptr, true);
    // Asked for again from the book, which is in front now.
    ShowInFront(m_hWnd);
}

void CCardSetupDlg::Load(const std::u16string& dbPath, int id, bool shared) {
    m_dbPath = dbPath;
    m_id = id;
    m_shared = shared;
    CardToDB(dbPath).Load(id, shared, m_card);
    // The listed department and company fill only fields the record leaves empty. They are then
    // cleared, so the next contact does not inherit them without a new SetListedPlace.
    if (m_card.company_department.empty()) m_card.company_department = m_listedDepartment;
    if (m_card.company_name.empty()) m_card.company_name = m_listedCompany;
    m_listedDepartment.clear();
    m_listedCompany.clear();
}

bool CCardSetupDlg::OnInitDialog() {
    CExDialog::OnInitDialog();
    SetWindowPos(m_hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(m_hWnd, kCardTitle);
    SetWindowIcons(m_hWnd, kProgramIconId);
    SetBackgroundBitmap(LoadPackBitmap(u"set_form.png", ImagePackIndexPath(), ImagePackDataPath()));
    SetRoundRegion(5, true);
    for (const Element& e : kElements) {
        CExControl& c = AddControl(e.id, e.kind);
        if (e.image) SetImageStrip(c, LoadPackImage(e.image));
        // Negative coordinates count from the right or bottom edge.
        const int x = e.x < 0 ? kWidth + e.x : e.x, y = e.y < 0 ? kHeight + e.y : e.y;
        SetBounds(c, x, y, e.width, e.height, e.image ? kKeepSize : kKeepNothing);
        c.SetCaption(e.caption);
    }
    CExControl& heading = *GetControl(kCardHeading);
    heading.SetFont(14, FW_SEMIBOLD, false, false, u"宋体");
    heading.SetColours(kSkinTitleColour, kSkinTitleColour);
    GetControl(kCardSubHeading)->SetFont(12, FW_SEMIBOLD, false, false, u"宋体");
    GetControl(kCardClose)->SetTooltip(u"关闭");
    PackImage tab = LoadPackImage(u"btn_setform.png");
    // The tabs stand at x 2, from y 65 with 36 between them: tab 5 is at 65 + 36 × 4 = 209.
    for (int i = 0; i < kPageCount; ++i) {
        CExControl& c = AddControl(kCardTabFirst + i, kExPressButton);
        SetImageStrip(c, tab);
        c.m_clearsDown = false;  // the page's tab stays pressed
        SetBounds(c, 2, 65 + 36 * i, 0, 0, kKeepSize);
        c.SetCaption(kTabs[i]);
    }
    for (auto& page : m_pages) {
        page->Create(m_hWnd);
        MoveWindow(page->GetSafeHwnd(), kPageX, kPageY, CCardPageDlg::kWidth, CCardPageDlg::kHeight,
                   false);
    }
    // m_page starts at 1. Without setting it to 0, ShowPage(1) would return early and leave every
    // page and tab unset.
    m_page = 0;
    ShowPage(1);
    FillPages();
    ApplyReadOnly();
    return false;
}

void CCardSetupDlg::ShowPage(int page) {
    // Out-of-range pages and the page already shown are ignored.
    if (page < 1 || page > kPageCount || page == m_page) return;
    for (auto& p : m_pages) ShowWindow(p->GetSafeHwnd(), SW_HIDE);
    // Only the tab of the new page stays pressed; tab i belongs to page i + 1.
    for (int i = 0; i < kPageCount; ++i) GetControl(kCardTabFirst + i)->SetDown(i + 1 == page);
    m_page = page;
    ShowWindow(m_pages[size_t(page - 1)]->GetSafeHwnd(), SW_SHOW);
    SetFocus(m_pages[size_t(page - 1)]->GetSafeHwnd());
}

void CCardSetupDlg::FillPages() {
    for (auto& page : m_pages) page->Fill(m_card);
}

void CCardSetupDlg::ApplyReadOnly() {
    // With m_readOnly, which starts true, the confirm button is hidden and cancel reads 关闭.
    GetControl(kCardConfirm)->SetVisible(!m_readOnly);
    GetControl(kCardCancel)->SetCaption(m_readOnly ? u"关闭" : u"取消");
    for (auto& page : m_pages) page->SetReadOnly(m_readOnly);
}

void CCardSetupDlg::OnControlNotify(int id) {
    // Tab ids 11 to 15 map to pages 1 to 5; for example id 13 gives page 3.
    if (id >= kCardTabFirst && id < kCardTabFirst + kPageCount)
        return ShowPage(id - kCardTabFirst + 1);
    if (id == kCardClose || id == kCardCancel) CloseCard();
}

bool CCardSetupDlg::PreTranslateMessage(MSG& msg) {
    // Esc sent to a page window reaches the card through OnEnterOrEscape instead.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && msg.hwnd == m_hWnd) {
        CloseCard();
        return true;
    }
    return CExDialog::PreTranslateMessage(msg);
}

void CCardSetupDlg::CloseCard() {
    // A second close, for example Esc after the close button, returns here and posts nothing
    // twice.
    if (!GetSafeHwnd()) return;
    for (auto& page : m_pages) page->DestroyWindow();
    // After the post, the address book may free this object, so nothing here must touch members
    // afterward.
    DestroyWindow();
    // The address book lets this object go when the message comes.
    PostMessage(m_addressBook, WM_AB_CARDCLOSED, 0, reinterpret_cast<LPARAM>(this));
}
