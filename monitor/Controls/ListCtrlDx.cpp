/*
 * Builds the list with columns on top of CRowView. Rows are held here as one text per column plus
 * a caller value, while the child header owns column positions. Cell rectangles for drawing and
 * for hit tests are read from the header. Every insertion or deletion first updates CRowView's
 * per-row state, then calls RowsChanged. Header notifications return as WM_NOTIFY: a head click is
 * passed to the parent, and a divider drag causes a repaint.
 */
#include "monitor/Controls/ListCtrlDx.h"

#include <algorithm>

#include "monitor/Controls/SkinDrawing.h"

using namespace plat;

namespace {
constexpr int kTextPad = 6;
}

CListCtrlDx::CListCtrlDx() : CRowView(kDefaultRowHeight, true) {}

bool CListCtrlDx::Create(HWND parent, int id, const RECT& r) {
    if (!CreateChild(parent, id, r.left, r.top, r.Width(), r.Height())) return false;
    RECT c;
    GetClientRect(m_hWnd, c);
    // The header spans the client width at the top; ContentTop keeps the rows below its 24 pixels.
    m_header.Create(m_hWnd, kHeaderId, RECT{0, 0, c.right, CHeaderCtrlCl::kHeight});
    LayoutBar();
    RowsChanged();
    return true;
}

void CListCtrlDx::LayoutHeader() {
    // Before the header window exists there is nothing to move.
    if (!m_header.GetSafeHwnd()) return;
    RECT c;
    GetClientRect(m_hWnd, c);
    MoveWindow(m_header.GetSafeHwnd(), 0, 0, c.right, CHeaderCtrlCl::kHeight, true);
}

int CListCtrlDx::InsertColumn(int at, std::u16string_view text, int width) {
    // Only rows that already hold text at or past the new index get an empty cell, so their texts
    // shift with the columns. {"a","b"} with a column at 1 becomes {"a","","b"}, while {"a"} stays
    // as it is.
    int i = m_header.InsertColumn(at, text, width);
    for (Row& r : m_rows)
        if (int(r.texts.size()) > i) r.texts.insert(r.texts.begin() + i, u"");
    Redraw();
    return i;
}

int CListCtrlDx::InsertItem(int at, std::u16string_view text, uintptr_t data) {
    if (at < 0 || at > int(m_rows.size())) at = int(m_rows.size());
    Row row;
    // A new row holds only its first column's text; GetItemText returns "" for the rest.
    row.texts.push_back(std::u16string(text));
    row.data = data;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    // Row state grows before RowsChanged, so it matches m_rows when the view lays out.
    InsertRowState(at, 1);
    RowsChanged();
    return at;
}

// The rows are moved in with one RowsChanged for all; an empty vector adds nothing and returns the
// current count.
int CListCtrlDx::InsertItems(std::vector<Row> rows) {
    int first = int(m_rows.size());
    int count = int(rows.size());
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    InsertRowState(first, count);
    RowsChanged();
    return first;
}

bool CListCtrlDx::SetItemText(int item, int column, std::u16string_view text) {
    if (item < 0 || item >= int(m_rows.size()) || column < 0) return false;
    auto& texts = m_rows[size_t(item)].texts;
    // A column past the row's end pads it with empty strings; the column count is not checked.
    if (int(texts.size()) <= column) texts.resize(size_t(column) + 1);
    texts[size_t(column)] = text;
    Redraw();
    return true;
}

std::u16string CListCtrlDx::GetItemText(int item, int column) const {
    if (item < 0 || item >= int(m_rows.size()) || column < 0) return u"";
    const auto& texts = m_rows[size_t(item)].texts;
    return column < int(texts.size()) ? texts[size_t(column)] : u"";
}

bool CListCtrlDx::SetItemData(int item, uintptr_t data) {
    if (item < 0 || item >= int(m_rows.size())) return false;
    m_rows[size_t(item)].data = data;
    return true;
}

uintptr_t CListCtrlDx::GetItemData(int item) const {
    return item >= 0 && item < int(m_rows.size()) ? m_rows[size_t(item)].data : 0;
}

bool CListCtrlDx::DeleteItem(int item) {
    if (item < 0 || item >= int(m_rows.size())) return false;
    // Read before the row state is erased, since that erasure loses the selection.
    bool wasSelected = IsRowSelected(item);
    m_rows.erase(m_rows.begin() + item);
    EraseRowState(item, 1);
    RowsChanged();
    if (wasSelected) OnSelectionChanged();
    return true;
}

void CListCtrlDx::DeleteAllItems() {
    bool hadSelection = SelectedCount() > 0;
    m_rows.clear();
    // A count of 1 << 30 (1,073,741,824), above any row count, covers every row from 0.
    EraseRowState(0, 1 << 30);
    SetTopLine(0);
    RowsChanged();
    if (hadSelection) OnSelectionChanged();
}

void CListCtrlDx::SetTextColour(COLORREF c) {
    m_textColour = c;
    Redraw();
}

void CListCtrlDx::OnSelectionChanged() {
    // The parent hears LVN_ITEMCHANGED before the base class handles the change.
    SendNotify(LVN_ITEMCHANGED);
    CRowView::OnSelectionChanged();
}

LRESULT CListCtrlDx::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY:
            // From the header: a click on a head goes on to the parent; a
            // dragged divider lays the rows out anew.
            if (lParam) {
                const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
                if (hdr->code == HDN_ITEMCLICK)
                    return SendMessage(Parent(), WM_NOTIFY, wParam, lParam);
            }
            Redraw();
            return 0;
        case WM_SIZE: {
            // The base handles the size first; the header then takes the new client width.
            LRESULT r = CRowView::OnMessage(message, wParam, lParam);
            LayoutHeader();
            return r;
        }
        default:
            break;
    }
    return CRowView::OnMessage(message, wParam, lParam);
}

RECT CListCtrlDx::CellRect(int col, const RECT& r) const {
    // Columns 100 and 50 wide with a row right edge of 120 give column 1 the range 106 to 114.
    // With a right edge of 100 the range is 106 to 94, which is empty.
    return {m_header.ColumnLeft(col) + kTextPad, r.top,
            std::min(m_header.ColumnLeft(col + 1), r.right) - kTextPad, r.bottom};
}

CRowView::RowText CListCtrlDx::TextAt(int row, int x, int y) const {
    const RECT r = RowRect(row);
    for (int col = 0; col < m_header.GetItemCount(); ++col) {
        const RECT cell = CellRect(col, r);
        // The first cell holding the point wins; the padding between cells yields an empty
        // RowText.
        if (cell.right > cell.left && PtInRect(cell, x, y)) return {cell, CellText(row, col)};
    }
    return {};
}

void CListCtrlDx::DrawRow(Canvas& dc, int row, const RECT& r, bool selected, bool hot) {
    // The selection colour depends on focus; hover tints only unselected rows.
    if (selected)
        dc.FillSolidRect(r, HasFocus() ? kSkinSelectionColour : RGB(228, 234, 242));
    else if (hot)
        dc.FillSolidRect(r, kSkinHoverColour);
    // A one-pixel separator along each row's bottom edge.
    dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, RGB(238, 241, 245));
    const Row& data = m_rows[size_t(row)];
    COLORREF colour = IsEnabled() ? m_textColour : kWidgetGreyText;
    for (int col = 0; col < m_header.GetItemCount(); ++col) {
        RECT cell = CellRect(col, r);
        // Skips cells out of view and columns the row holds no text for.
        if (cell.right <= cell.left || col >= int(data.texts.size())) continue;
        dc.DrawText(data.texts[size_t(col)], cell,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, m_font,
                    colour);
    }
}
