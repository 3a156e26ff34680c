/*
 * Builds each card page from its table of field entries and keeps the controls it makes, grouped
 * by kind, so that Fill can push a ContactCard into them and SetReadOnly can lock them.
 * OnInitDialog loads the region lists first, then MakeField creates a caption and a control per
 * entry. Fill must come after that, since it reaches controls through the pointers MakeField set.
 * A province chosen refills only the cities of its own region, through FillCities. The remarks box
 * is a child that paints and wraps its own text.
 */
#include "monitor/CardSetup/UI/CardPageDlg.h"

#include "monitor/CardSetup/CardFields.h"
#include "monitor/Controls/SkinPackImage.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/Time.h"

using namespace plat;

namespace {

// Shown as the text of every region combo and as item 0 of the sex combo; the sex index 0 that
// Fill falls back to is this entry.
const char16_t kChoose[] = u"请选择";
const char16_t kChina[] = u"中国";
constexpr COLORREF kRemarkGrey = RGB(129, 129, 129);
constexpr COLORREF kPanelBorder = RGB(190, 205, 224);  // the card background's panel
// A caption is 64 wide and ends 6 before its field. For kFieldX 76 it spans 6 to 70.
constexpr int kCaptionWidth = 64, kCaptionGap = 6;
constexpr int kRegionGap = 5;
constexpr int kAddressButtonGap = 30;
const char16_t* const kAddressButtons[] = {u"添 加", u"编 辑", u"删 除", u"设为默认邮箱"};

}  // namespace

// --- The remarks box ------------------------------------------------------------------------

void CCardRemarkBox::SetText(std::u16string_view text) {
    m_text = text;
    Redraw();
}

void CCardRemarkBox::SetGrey(bool on) {
    m_grey = on;
    Redraw();
}

// Each wrapped line gets its own rectangle. Lines that would cross 4 pixels above the bottom are
// not drawn, so overlong remarks are cut rather than scrolled.
void CCardRemarkBox::Paint(Canvas& dc, const RECT& client) {
    dc.FillSolidRect(client, RGB(255, 255, 255));
    dc.FrameRect(client, kSkinBorderColour);
    // With a 12-pixel font, a line is 18 tall: rows start at y 6, 24, 42 and so on.
    const int lineHeight = m_font.Height() + 6;
    int y = 6;
    for (const std::u16string& line : WrapText(m_text, client.Width() - 12, m_font)) {
        if (y + lineHeight > client.bottom - 4) break;
        dc.DrawText(line, RECT{6, y, client.right - 6, y + lineHeight},
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, m_font,
                    m_grey ? kRemarkGrey : kSkinTextColour);
        y += lineHeight;
    }
}

// --- The page -------------------------------------------------------------------------------

CCardPageDlg::CCardPageDlg(int templateId, std::span<const CardFieldEntry> fields)
    : CExDialog(templateId), m_fields(fields) {}

// Destroys the window only if it still exists; CCardSetupDlg::CloseCard may already have destroyed
// it.
CCardPageDlg::~CCardPageDlg() {
    if (GetSafeHwnd()) DestroyWindow();
}

bool CCardPageDlg::OnInitDialog() {
    CExDialog::OnInitDialog();
    SetBackgroundColour(RGB(255, 255, 255));
    // Must precede the field loop: MakeField fills each region's province combo from these lists.
    m_regionLists = LoadRegionLists();
    for (size_t i = 0; i < m_fields.size(); ++i) MakeField(m_fields[i], int(i));
    // No control is given focus here; CCardSetupDlg::ShowPage sets focus on the page when it shows
    // it.
    return false;
}

void CCardPageDlg::MakeField(const CardFieldEntry& entry, int index) {
    // Captions take ids 100 + index, and controls take ids from 1100 up. The two ranges stay apart
    // for any table below 1000 entries.
    const int captionId = 100 + index;
    CExControl& caption = AddControl(captionId, kExStaticText);
    if (entry.kind == CardFieldKind::Remark) {
        // The remark caption stands above its box, not to the left.
        SetBounds(caption, entry.x, entry.y - 24, 200, 18);
    } else {
        // Right-aligned in the caption column. The extra pixel for Addresses lines the caption up
        // with the taller tree row.
        SetBounds(caption, entry.x - kCaptionGap - kCaptionWidth,
                  entry.y + (entry.kind == CardFieldKind::Addresses ? 4 : 3), kCaptionWidth, 16);
        caption.m_alignRight = true;
    }
    caption.SetCaption(entry.caption);

    const HWND self = GetSafeHwnd();
    switch (entry.kind) {
        case CardFieldKind::Edit: {
            auto edit = std::make_unique<CEditEn>();
            edit->CreateChild(self, m_nextChildId++, entry.x, entry.y, entry.width, entry.height);
            AddTabStop(edit->GetSafeHwnd());
            m_edits.emplace_back(entry.field, std::move(edit));
            break;
        }
        case CardFieldKind::Sex:
            // A second Sex entry would replace this combo, so a table holds at most one.
            m_sex = std::make_unique<CComboxDlg>();
            m_sex->Create(self, m_nextChildId++, entry.x, entry.y, entry.width, entry.height);
            // The item order 请选择, 男, 女 gives indexes 0, 1, 2, which Fill relies on.
            for (const char16_t* s : {kChoose, u"男", u"女"}) m_sex->AddString(s);
            m_sex->SetCurSel(0);
            break;
        case CardFieldKind::Birthday:
            m_birthday = std::make_unique<CDatetimeEx>();
            m_birthday->Create(self, m_nextChildId++, entry.x, entry.y, entry.width, entry.height,
                               true);
            // The range stops at 2037, the last full year a signed 32-bit time value reaches.
            m_birthday->SetRange({1971, 1, 1}, {2037, 12, 31});
            break;
        case CardFieldKind::Region: {
            Region& region = m_regions.emplace_back();
            region.country = entry.field;
            // Three combos with two 5-pixel gaps. For width 298, w = (298 − 10) / 3 = 96, so the
            // combos start at x, x + 101 and x + 202, and the last ends at x + 298.
            const int w = (entry.width - 2 * kRegionGap) / 3;
            for (int k = 0; k < 3; ++k) {
                region.choices[k] = std::make_unique<CComboxDlg>();
                region.choices[k]->Create(self, m_nextChildId++, entry.x + k * (w + kRegionGap),
                                          entry.y, w, entry.height);
                region.choices[k]->SetText(kChoose);
            }
            // The country combo lists only 中国. The province combo lists every province in load
            // order, and the city combo stays empty until FillCities.
            region.choices[0]->AddString(kChina);
            for (const RegionEntry& p : m_regionLists.provinces)
                region.choices[1]->AddString(p.name);
            break;
        }
        case CardFieldKind::Addresses: {
            m_addresses = std::make_unique<CTreeCtrlSp>();
            m_addresses->Create(self, m_nextChildId++,
                                RECT{entry.x, entry.y, entry.x + entry.width, entry.y + entry.height});
            // A long first address must not hide that it is the default one.
            m_addresses->SetKeptEnding(kDefaultMark);
            PackImage image = LoadPackImage(u"mim_btn_head.png");
            for (int i = 0; i < 4; ++i) {
                CExControl& b = AddControl(kAddressButtonBase + i, kExPushButton);
                SetImageStrip(b, image);
                // The four buttons stand 8 pixels right of the list, 30 apart, at their image's
                // own size.
                SetBounds(b, entry.x + entry.width + 8, entry.y + i * kAddressButtonGap, 0, 0,
                          kKeepSize);
                b.SetCaption(kAddressButtons[i]);
            }
            break;
        }
        case CardFieldKind::Remark:
            m_remark = std::make_unique<CCardRemarkBox>();
            m_remark->CreateChild(self, m_nextChildId++, entry.x, entry.y, entry.width, entry.height);
            break;
    }
}

// White, with the panel's border on the two edges the page covers, and a
// frame around the address list, which has none of its own.
void CCardPageDlg::PaintBackground(Canvas& dc) {
    RECT c;
    GetClientRect(m_hWnd, c);
    dc.FillSolidRect(c, RGB(255, 255, 255));
    dc.FillSolidRect({c.right - 1, 0, c.right, c.bottom}, kPanelBorder);
    dc.FillSolidRect({0, c.bottom - 1, c.right, c.bottom}, kPanelBorder);
    if (m_addresses)
        DrawChildBorder(dc, m_addresses->GetSafeHwnd(), kSkinBorderColour, 1, 1, 1, 1,
                        RGB(255, 255, 255));
}

// Each entry's text is read through its member pointer. Region and Addresses entries use that text
// as the country and the packed address lines.
void CCardPageDlg::Fill(const ContactCard& card) {
    for (const CardFieldEntry& entry : m_fields) {
        const std::u16string& text = card.*entry.field;
        switch (entry.kind) {
            case CardFieldKind::Edit:
                if (CEditEn* e = EditOf(entry.field)) e->SetText(text);
                break;
            case CardFieldKind::Sex:
                // Anything but 男 or 女, empty included, shows 请选择.
                m_sex->SetCurSel(text == u"男" ? 1 : text == u"女" ? 2 : 0);
                break;
            case CardFieldKind::Birthday:
                // An unparsable or empty birthday still shows a date: today, with the last
                // argument false instead of true.
                if (std::optional<CardDate> d = ParseCardBirthday(text)) {
                    m_birthday->SetTime(d->year, d->month, d->day, true);
                } else {
                    SystemTime today;
                    GetLocalTime(today);
                    m_birthday->SetTime(today.year, today.month, today.day, false);
                }
                break;
            case CardFieldKind::Region:
                // Regions are matched by their country column, so pages with several regions fill
                // each from its own columns.
                for (Region& region : m_regions) {
                    if (region.country != entry.field) continue;
                    // A city stored without its province names it all the same.
                    std::u16string province = card.*entry.province;
                    // Example: province empty and city set gives ProvinceOfCity(city) as the
                    // province shown.
                    if (province.empty() && !(card.*entry.city).empty())
                        province = m_regionLists.ProvinceOfCity(card.*entry.city);
                    const std::u16string* stored[] = {&text, &province, &(card.*entry.city)};
                    // All three combos are reset first, so fields left empty on this card show 请选择
                    // rather than the previous contact's values.
                    for (int k = 0; k < 3; ++k) region.choices[k]->SetText(kChoose);
                    region.choices[2]->ResetContent();
                    // Selecting the province when it is listed lets FillCities load its cities. An
                    // unlisted province leaves the city list empty but is still shown as text
                    // below.
                    const int listed = region.choices[1]->FindStringExact(*stored[1]);
                    if (listed >= 0) region.choices[1]->SetCurSel(listed);
                    FillCities(region);
                    // Stored texts are written back even if they are not in the lists, so a value
                    // outside the lists still shows.
                    for (int k = 0; k < 3; ++k)
                        if (!stored[k]->empty()) region.choices[k]->SetText(*stored[k]);
                }
                break;
            // Items are inserted in the order of the address lines, and the first is selected.
            case CardFieldKind::Addresses: {
                m_addresses->DeleteAllItems();
                HTREEITEM first = nullptr;
                for (const std::u16string& line : CardAddressLines(text)) {
                    HTREEITEM item = m_addresses->InsertItem(line);
                    if (!first) first = item;
                }
                if (first) m_addresses->SelectItem(first);
                break;
            }
            case CardFieldKind::Remark:
                m_remark->SetText(text);
                break;
        }
    }
}

// The province combo's selected index is used as an index into m_regionLists.provinces. This
// relies on the combo keeping the order in which MakeField added them.
void CCardPageDlg::FillCities(Region& region) {
    CComboxDlg& cities = *region.choices[2];
    cities.ResetContent();
    const int selected = region.choices[1]->GetCurSel();
    // GetCurSel is −1 when nothing is selected, for example when the province was set as text
    // only; the cities then stay empty.
    if (selected < 0 || size_t(selected) >= m_regionLists.provinces.size()) return;
    for (const std::u16string& name :
         m_regionLists.CitiesOf(m_regionLists.provinces[size_t(selected)].id))
        cities.AddString(name);
}

// Only a province combo reacts. Its own city combo is refilled and set back to 请选择, and other
// regions are untouched.
void CCardPageDlg::OnChildSelectionChanged(HWND child) {
    for (Region& region : m_regions) {
        if (child != region.choices[1]->GetSafeHwnd()) continue;
        FillCities(region);
        region.choices[2]->SetText(kChoose);
    }
}

bool CCardPageDlg::PreTranslateMessage(MSG& msg) {
    // Only Esc aimed at the page window itself is caught here; Esc in a field goes to CExDialog.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && msg.hwnd == m_hWnd) {
        OnEnterOrEscape(true);
        return true;
    }
    return CExDialog::PreTranslateMessage(msg);
}

void CCardPageDlg::OnEnterOrEscape(bool escape) {
    // Only Esc is passed up, as WM_EX_ENTERESCAPE with wParam 1 to the card; Enter does nothing on
    // a page.
    if (escape) SendMessage(GetParent(m_hWnd), WM_EX_ENTERESCAPE, 1, 0);
}

// Edits become read-only, so their text can still be selected, while combos and the date control
// are disabled. The remarks only turn grey.
void CCardPageDlg::SetReadOnly(bool on) {
    m_readOnly = on;
    for (auto& [field, edit] : m_edits) edit->SetReadOnly(on);
    for (Region& region : m_regions)
        for (auto& choice : region.choices) EnableWindow(choice->GetSafeHwnd(), !on);
    if (m_sex) EnableWindow(m_sex->GetSafeHwnd(), !on);
    if (m_birthday) EnableWindow(m_birthday->GetSafeHwnd(), !on);
    // The card edits no addresses: the buttons stay off.
    for (int i = 0; i < 4; ++i)
        if (CExControl* b = AddressButton(i)) b->SetEnabled(false);
    if (m_remark) m_remark->SetGrey(on);
}

// Linear search: the tables hold a dozen entries at most.
CEditEn* CCardPageDlg::EditOf(CardText field) const {
    for (const auto& [f, edit] : m_edits)
        if (f == field) return edit.get();
    return nullptr;
}

// Returns null for a `which` outside 0 to 2, or for a country no region on this page uses.
CComboxDlg* CCardPageDlg::RegionChoice(CardText country, int which) const {
    for (const Region& region : m_regions)
        if (region.country == country && which >= 0 && which < 3)
            return region.choices[which].get();
    return nullptr;
}
