/*
 * A row view of entries, each holding a text, a name, an email and a data value, drawn with a card
 * icon from the icon pack, a name column and an email column. m_entries and CRowView's row state
 * stay parallel: each insert or erase changes both and then calls RowsChanged. Selection changes
 * reach the parent as TVN_SELCHANGED, double-clicks as a posted WM_AB_TREEDBLCLK, and TextAt gives
 * the cell rectangle and text under a point.
 */
#include "monitor/Controls/TreeCtrlEx.h"

#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinDrawing.h"

using namespace plat;

namespace {
constexpr int kIcon = 16;
constexpr int kLeftPad = 6;
}  // namespace

CTreeCtrlEx::CTreeCtrlEx() : CRowView(kDefaultRowHeight, true) {}

bool CTreeCtrlEx::Create(HWND parent, int id, const RECT& r) {
    // Loaded before the window is created; a missing icon leaves a null bitmap, and the rows are
    // drawn without it.
    m_cardIcon = LoadPackIcon(u"card.ico", IconPackIndexPath(), IconPackDataPath());
    if (!CreateChild(parent, id, r.left, r.top, r.Width(), r.Height())) return false;
    RowsChanged();
    return true;
}

int CTreeCtrlEx::InsertItem(std::u16string_view text, std::u16string_view name,
                            std::u16string_view email, uintptr_t data) {
    m_entries.push_back(
        Entry{std::u16string(text), std::u16string(name), std::u16string(email), data});
    // Entries go only at the end, and the row state gets one slot at the same index.
    InsertRowState(int(m_entries.size()) - 1, 1);
    RowsChanged();
    return int(m_entries.size()) - 1;
}

bool CTreeCtrlEx::DeleteItem(int item) {
    if (item < 0 || item >= int(m_entries.size())) return false;
    m_entries.erase(m_entries.begin() + item);
    EraseRowState(item, 1);
    RowsChanged();
    return true;
}

void CTreeCtrlEx::DeleteAllItems() {
    m_entries.clear();
    // A count of 2^30 from row 0 covers the state of every row.
    EraseRowState(0, 1 << 30);
    // The top line is reset before RowsChanged, so new rows are shown from the first one.
    SetTopLine(0);
    RowsChanged();
}

uintptr_t CTreeCtrlEx::GetItemData(int item) const {
    // An index out of range gives 0, which a caller cannot tell apart from stored data 0.
    return item >= 0 && item < int(m_entries.size()) ? m_entries[size_t(item)].data : 0;
}

void CTreeCtrlEx::OnSelectionChanged() {
    SendNotify(TVN_SELCHANGED);
    // The parent is notified before the base class does its own handling.
    CRowView::OnSelectionChanged();
}

void CTreeCtrlEx::OnRowDoubleClick(int row) {
    SelectOnly(row, true);
    // Posted: the parent removes rows, which it should not do inside our click.
    PostMessage(Parent(), WM_AB_TREEDBLCLK, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

RECT CTreeCtrlEx::NameRect(const RECT& r) {
    // The name starts after the 6-pixel pad, the 16-pixel icon and a 6-pixel gap, 28 pixels from
    // the row's left, and ends 6 pixels short of the mail column.
    const int left = r.left + kLeftPad + kIcon + 6;
    return {left, r.top, left + kNameWidth - 6, r.bottom};
}

RECT CTreeCtrlEx::MailRect(const RECT& r) {
    // The mail column runs from 28 + kNameWidth to 4 pixels short of the row's right edge.
    return {r.left + kLeftPad + kIcon + 6 + kNameWidth, r.top, r.right - 4, r.bottom};
}

CRowView::RowText CTreeCtrlEx::TextAt(int row, int x, int y) const {
    if (row < 0 || row >= int(m_entries.size())) return {};
    const Entry& e = m_entries[size_t(row)];
    const RECT r = RowRect(row);
    // The rectangles come from the same NameRect and MailRect that DrawRow uses, so a hit matches
    // the drawn cell.
    if (const RECT name = NameRect(r); PtInRect(name, x, y)) return {name, e.name};
    if (const RECT mail = MailRect(r); PtInRect(mail, x, y)) return {mail, e.email};
    return {};
}

void CTreeCtrlEx::DrawRow(Canvas& dc, int row, const RECT& r, bool selected, bool hot) {
    if (selected)
        dc.FillSolidRect(r, HasFocus() ? kSkinSelectionColour : RGB(228, 234, 242));
    else if (hot)
        dc.FillSolidRect(r, kSkinHoverColour);
    const Entry& e = m_entries[size_t(row)];
    // The icon is centred vertically; a 24-pixel row puts it at top + 4.
    RECT icon{r.left + kLeftPad, r.top + (r.Height() - kIcon) / 2, r.left + kLeftPad + kIcon, 0};
    icon.bottom = icon.top + kIcon;
    if (m_cardIcon)
        dc.StretchBlt(icon, m_cardIcon, RECT{0, 0, m_cardIcon.Width(), m_cardIcon.Height()});
    COLORREF colour = IsEnabled() ? kWidgetTextColour : kWidgetGreyText;
    uint32_t fmt = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    RECT name = NameRect(r);
    dc.DrawText(e.name, name, fmt, m_font, colour);
    RECT mail = MailRect(r);
    // The email is drawn greyer except on a selected row.
    dc.DrawText(e.email, mail, fmt, m_font, selected ? colour : RGB(90, 100, 115));
}
