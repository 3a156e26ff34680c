// The contact list of the address book (control 1008): the skinned list with
// its four columns, showing the rows the contact directory holds without
// copying them. Only the rows in view are drawn, so a hundred thousand rows
// cost no more to show or scroll than twenty. Clicks and selection changes
// reach the parent as the list's own notifications.
#pragma once

#include <vector>

#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/Controls/ListCtrlDx.h"

class CContactListCtrl : public CListCtrlDx {
public:
    // The rows to show; the directory keeps them. Called after every fill:
    // the selection is emptied and the view goes back to the top.
    void ShowRows(const std::vector<ContactRow>* rows);
    int GetItemCount() const { return RowCount(); }
    // The contact of a row, or null.
    const ListedContact* RecordOf(int row) const;
    // The selected rows' contacts, top to bottom.
    std::vector<const ListedContact*> SelectedRecords() const;
    std::u16string CellText(int row, int column) const override;
    using CRowView::PageRows;

protected:
    int RowCount() const override { return m_rows ? int(m_rows->size()) : 0; }
    void DrawRow(plat::Canvas& dc, int row, const plat::RECT& r, bool selected, bool hot) override;

private:
    const std::vector<ContactRow>* m_rows = nullptr;
};
