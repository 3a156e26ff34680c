/*
 * Feeds the skinned list from a row vector that the directory owns. ShowRows points the control at
 * it and resets selection and scroll, RecordOf and CellText index into it by row behind a range
 * check, and DrawRow paints one row's background, bottom rule and at most four cells. Only a
 * pointer to the vector is kept, so it must stay alive and unchanged while it is shown, until the
 * next ShowRows.
 */
#include "monitor/AddressBook/UI/ContactListCtrl.h"

#include "monitor/Controls/SkinDrawing.h"
#include "monitor/Text/VisibleText.h"

using namespace plat;

void CContactListCtrl::ShowRows(const std::vector<ContactRow>* rows) {
    m_rows = rows;
    // Erases the kept per-row state over a span wide enough for any row count, so no mark from the
    // previous rows lands on the new ones.
    EraseRowState(0, 1 << 30);
    SetTopLine(0);
    RowsChanged();
}

const ListedContact* CContactListCtrl::RecordOf(int row) const {
    // Out-of-range rows give null, and so does every row while no vector has been shown, since
    // RowCount is then 0.
    return row >= 0 && row < RowCount() ? (*m_rows)[size_t(row)].record : nullptr;
}

std::vector<const ListedContact*> CContactListCtrl::SelectedRecords() const {
    std::vector<const ListedContact*> out;
    for (int row : SelectedRows())
        if (const ListedContact* c = RecordOf(row)) out.push_back(c);
    return out;
}

// A zero-width or direction character would make one contact look like
// another, so what the book holds is shown with them spelled out.
std::u16string CContactListCtrl::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount()) return {};
    const ContactRow& r = (*m_rows)[size_t(row)];
    switch (column) {
        case 0:
            return ShowHiddenCharacters(r.record->name);
        case 1:
            return ShowHiddenCharacters(r.record->email);
        case 2:
            // Department and company are dereferenced without a check, so every row handed to
            // ShowRows must carry both pointers.
            return ShowHiddenCharacters(*r.department);
        case 3:
            return ShowHiddenCharacters(*r.company);
        default:
            return {};
    }
}

void CContactListCtrl::DrawRow(Canvas& dc, int row, const RECT& r, bool selected, bool hot) {
    if (selected)
        dc.FillSolidRect(r, HasFocus() ? kSkinSelectionColour : RGB(228, 234, 242));
    else if (hot)
        dc.FillSolidRect(r, kSkinHoverColour);
    // The one-pixel rule along the row's bottom edge is drawn over whatever background the row
    // got, selected or not.
    dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, RGB(238, 241, 245));
    // A person no longer in either book (the recent node) is drawn grey.
    const bool gone = (*m_rows)[size_t(row)].gone;
    const COLORREF colour = IsEnabled() && !gone ? kWidgetTextColour : kWidgetGreyText;
    CHeaderCtrlCl& header = Header();
    // Capped at four columns, the ones CellText knows; a column squeezed to no width or a cell
    // with no text is skipped.
    for (int col = 0; col < header.GetItemCount() && col < 4; ++col) {
        RECT cell = CellRect(col, r);
        if (cell.right <= cell.left) continue;
        const std::u16string text = CellText(row, col);
        if (text.empty()) continue;
        dc.DrawText(text, cell,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, m_font,
                    colour);
    }
}
