/*
 * Implements the selection, keyboard and mouse logic that derived row views share. m_selected
 * holds one flag per row; m_caret is the keyboard row, m_anchor the start of Shift ranges, and
 * m_hot the row under the mouse. Each of these is -1 when there is none. Mouse and key messages go
 * through ClickRow and KeyTo, which change the flags, scroll, redraw and call OnSelectionChanged.
 * Derived classes supply RowCount and DrawRow, and call RowsChanged or the Insert/Erase helpers
 * when rows change.
 */
#include "monitor/Controls/RowView.h"

#include <algorithm>

#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

CRowView::CRowView(int rowHeight, bool multiSelect)
    : m_rowHeight(rowHeight), m_multiSelect(multiSelect) {}

void CRowView::SetRowHeight(int h) {
    // A height below 1 becomes 1, which keeps the divisions in PageRows and RowAt away from zero.
    m_rowHeight = std::max(1, h);
    RowsChanged();
}

int CRowView::PageRows() const {
    RECT c = ContentRect();
    // Counts whole rows only, with at least 1: a 95-pixel content area with 20-pixel rows gives 4.
    return std::max(1, c.Height() / m_rowHeight);
}

void CRowView::RowsChanged() {
    int n = RowCount();
    // New rows start unselected and surplus flags are dropped. A caret past the end moves to the
    // last row, or to -1 when no rows are left. An anchor past the end follows the caret.
    m_selected.resize(size_t(n), 0);
    if (m_caret >= n) m_caret = n - 1;
    if (m_anchor >= n) m_anchor = m_caret;
    if (m_hot >= n) m_hot = -1;
    DropCutText();
    SetLines(n, PageRows());
    Redraw();
}

void CRowView::InsertRowState(int at, int count) {
    // Inserted rows start unselected. A caret or anchor at or after the insertion point moves
    // down: caret 5 with 2 rows inserted at 3 becomes 7.
    at = std::clamp(at, 0, int(m_selected.size()));
    m_selected.insert(m_selected.begin() + at, size_t(count), 0);
    if (m_caret >= at) m_caret += count;
    if (m_anchor >= at) m_anchor += count;
}

void CRowView::EraseRowState(int at, int count) {
    int n = int(m_selected.size());
    if (at < 0 || at >= n) return;
    // The count is cut to the rows that exist. Of 10 rows, erasing 3 at 2 moves a caret on row 6
    // to 3 and turns a caret on row 3 into -1. The hot row is reset because it may now name
    // another row.
    count = std::min(count, n - at);
    m_selected.erase(m_selected.begin() + at, m_selected.begin() + at + count);
    auto shift = [&](int& r) {
        if (r >= at + count)
            r -= count;
        else if (r >= at)
            r = -1;
    };
    shift(m_caret);
    shift(m_anchor);
    m_hot = -1;
}

bool CRowView::IsRowSelected(int row) const {
    return row >= 0 && row < int(m_selected.size()) && m_selected[size_t(row)];
}

std::vector<int> CRowView::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < int(m_selected.size()); ++i)
        if (m_selected[size_t(i)]) rows.push_back(i);
    return rows;
}

int CRowView::SelectedCount() const {
    return int(std::count(m_selected.begin(), m_selected.end(), 1));
}

void CRowView::OnSelectionChanged() { NotifyParent(kChildSelectionChanged); }

void CRowView::SelectOnly(int row, bool notify) {
    m_selected.assign(size_t(RowCount()), 0);
    if (row >= 0 && row < int(m_selected.size())) m_selected[size_t(row)] = 1;
    // A row past the end selects nothing and leaves no caret; -1 also gives -1.
    m_caret = m_anchor = row < int(m_selected.size()) ? row : -1;
    Redraw();
    if (notify) OnSelectionChanged();
}

void CRowView::SetRowSelected(int row, bool on, bool notify) {
    if (row < 0 || row >= int(m_selected.size())) return;
    // Turning a row on in a single-selection view goes through SelectOnly, so at most one row
    // stays selected.
    if (on && !m_multiSelect) return SelectOnly(row, notify);
    m_selected[size_t(row)] = on ? 1 : 0;
    Redraw();
    if (notify) OnSelectionChanged();
}

void CRowView::SelectAll(bool notify) {
    if (!m_multiSelect) return;
    m_selected.assign(size_t(RowCount()), 1);
    Redraw();
    if (notify) OnSelectionChanged();
}

void CRowView::ClearSelection(bool notify) {
    m_selected.assign(size_t(RowCount()), 0);
    Redraw();
    if (notify) OnSelectionChanged();
}

// Leaves only the rows from..to selected, in either order, skipping indexes outside the rows. With
// no anchor the range is the target row alone. Callers redraw and notify.
void CRowView::SelectRange(int from, int to) {
    m_selected.assign(size_t(RowCount()), 0);
    if (from < 0) from = to;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        if (i >= 0 && i < int(m_selected.size())) m_selected[size_t(i)] = 1;
}

void CRowView::EnsureVisible(int row) {
    if (row < 0) return;
    int page = PageRows();
    // Scrolls as little as needed: with 10 rows to a page and the top at 0, row 15 moves the top
    // to 6, making it the last row shown.
    if (row < TopLine())
        SetTopLine(row);
    else if (row >= TopLine() + page)
        SetTopLine(row - page + 1);
}

RECT CRowView::RowRect(int row) const {
    RECT c = ContentRect();
    int y = c.top + (row - TopLine()) * m_rowHeight;
    return {c.left, y, c.right, y + m_rowHeight};
}

int CRowView::RowAt(int x, int y) const {
    RECT c = ContentRect();
    if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return -1;
    int row = TopLine() + (y - c.top) / m_rowHeight;
    // Points below the last row give -1, which ClickRow takes as a click on empty space.
    return row < RowCount() ? row : -1;
}

void CRowView::ClickRow(int row, bool ctrl, bool shift) {
    if (row < 0) {
        // A click below the rows empties the selection of a list with several.
        if (m_multiSelect && !ctrl && !shift && SelectedCount() > 0) ClearSelection(true);
        return;
    }
    // Shift keeps the anchor, so further Shift-clicks resize the same range. Ctrl toggles one row
    // and moves the anchor there.
    if (m_multiSelect && shift) {
        SelectRange(m_anchor, row);
        m_caret = row;
    } else if (m_multiSelect && ctrl) {
        m_selected[size_t(row)] = !m_selected[size_t(row)];
        m_caret = m_anchor = row;
    } else {
        // A plain click on the only selected row changes nothing, so there is no redraw and no
        // notification.
        if (SelectedCount() == 1 && IsRowSelected(row)) {
            m_caret = m_anchor = row;
            return;  // nothing changed
        }
        m_selected.assign(size_t(RowCount()), 0);
        m_selected[size_t(row)] = 1;
        m_caret = m_anchor = row;
    }
    Redraw();
    OnSelectionChanged();
}

void CRowView::KeyTo(int row, bool shift, bool ctrl) {
    int n = RowCount();
    if (n == 0) return;
    // Targets past either end are clamped: Page Up from row 3 with a page of 10 gives -7, which
    // lands on 0.
    row = std::clamp(row, 0, n - 1);
    if (m_multiSelect && shift) {
        SelectRange(m_anchor < 0 ? row : m_anchor, row);
        m_caret = row;
    } else if (m_multiSelect && ctrl) {
        m_caret = row;  // the caret moves alone; Ctrl+Space selects
    } else {
        bool same = SelectedCount() == 1 && IsRowSelected(row);
        m_selected.assign(size_t(n), 0);
        m_selected[size_t(row)] = 1;
        m_caret = m_anchor = row;
        EnsureVisible(row);
        Redraw();
        // Only a real change notifies, so pressing Home while row 0 alone is selected is silent.
        if (!same) OnSelectionChanged();
        return;
    }
    EnsureVisible(row);
    Redraw();
    if (!ctrl) OnSelectionChanged();
}

// The tip gets the text only when the row had to cut it: a text that fits
// needs no second showing.
void CRowView::TrackCutText(int row, const MSG& move) {
    RowText t;
    if (row >= 0) t = TextAt(row, GET_X_LPARAM(move.lParam), GET_Y_LPARAM(move.lParam));
    // A text is cut when, measured in the view's font, it is wider than its box. No row, an empty
    // text or a text that fits clears the tip instead.
    const bool cut = !t.text.empty() && MeasureText(t.text, m_font).cx > t.box.Width();
    if (!cut) return DropCutText();
    if (!m_cutTextTip) {
        m_cutTextTip = std::make_unique<CSkinToolTip>();
        // If the tip window cannot be created it is dropped, and the next mouse move tries again.
        if (!m_cutTextTip->Create(m_hWnd)) {
            m_cutTextTip.reset();
            return;
        }
    }
    m_cutTextTip->SetTool(t.box, t.text);
    m_cutTextTip->RelayEvent(move);
}

void CRowView::DropCutText() {
    // An empty box and text leave the tip nothing to show, while the tip window itself is kept.
    if (m_cutTextTip) m_cutTextTip->SetTool({}, u"");
}

void CRowView::OnRowDoubleClick(int) { SendNotify(NM_DBLCLK); }

void CRowView::OnRightClick(int) { SendNotify(NM_RCLICK); }

void CRowView::OnTakeFocus(bool) {
    // A list with several rows selectable only shows its caret; a single
    // selection follows the caret, as the system's tree does.
    if (m_caret < 0 && RowCount() > 0 && SelectedCount() == 0) {
        // A multi-selection view only puts its caret and anchor on row 0. A single-selection view
        // selects row 0 and notifies through KeyTo.
        if (m_multiSelect)
            m_caret = m_anchor = 0;
        else
            KeyTo(0, false, false);
    }
    Redraw();
}

LRESULT CRowView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_LBUTTONDOWN: {
            DropCutText();
            if (!HasFocus()) SetFocus(m_hWnd);
            int row = RowAt(x, y);
            // A press taken by a part of the row skips both the selection rules and NM_CLICK.
            // Clicks on empty space still send NM_CLICK.
            if (row >= 0 && OnRowPress(row, x, y)) return 0;
            ClickRow(row, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
            SendNotify(NM_CLICK);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            int row = RowAt(x, y);
            if (row >= 0) OnRowDoubleClick(row);
            return 0;
        }
        case WM_RBUTTONDOWN: {
            DropCutText();
            if (!HasFocus()) SetFocus(m_hWnd);
            int row = RowAt(x, y);
            // A right click on an unselected row makes it the selection, as the
            // system's lists do before their menu comes.
            if (row >= 0 && !IsRowSelected(row)) ClickRow(row, false, false);
            OnRightClick(row);
            return 0;
        }
        case WM_MOUSEMOVE: {
            int row = RowAt(x, y);
            if (row != m_hot) {
                m_hot = row;
                Redraw();
            }
            // The move is rebuilt as a MSG because TrackCutText relays one to the tip.
            MSG move;
            move.hwnd = m_hWnd;
            move.message = message;
            move.wParam = wParam;
            move.lParam = lParam;
            TrackCutText(row, move);
            return 0;
        }
        case WM_MOUSELEAVE:
            m_hot = -1;
            DropCutText();
            Redraw();
            return 0;
        case WM_MOUSEWHEEL:
        case WM_VSCROLL:
            // Other rows come under the mouse: the tip would name the wrong one.
            DropCutText();
            break;
        case WM_KEYDOWN: {
            DropCutText();
            bool shift = ShiftDown(), ctrl = ControlDown();
            int page = PageRows();
            switch (UINT(wParam)) {
                case VK_UP:
                    // With no caret, Up goes to row 0; Down from -1 also gives 0.
                    KeyTo(m_caret < 0 ? 0 : m_caret - 1, shift, ctrl);
                    return 0;
                case VK_DOWN:
                    KeyTo(m_caret + 1, shift, ctrl);
                    return 0;
                case VK_HOME:
                    KeyTo(0, shift, ctrl);
                    return 0;
                case VK_END:
                    KeyTo(RowCount() - 1, shift, ctrl);
                    return 0;
                case VK_PRIOR:
                    KeyTo(m_caret - page, shift, ctrl);
                    return 0;
                case VK_NEXT:
                    KeyTo(m_caret + page, shift, ctrl);
                    return 0;
                case VK_SPACE:
                    // Ctrl+Space toggles the caret row and makes it the anchor. Without Ctrl,
                    // Space goes on to the base class.
                    if (ctrl && m_multiSelect && m_caret >= 0) {
                        m_selected[size_t(m_caret)] = !m_selected[size_t(m_caret)];
                        m_anchor = m_caret;
                        Redraw();
                        OnSelectionChanged();
                        return 0;
                    }
                    break;
                default:
                    if (ctrl && wParam == 'A' && m_multiSelect) {
                        SelectAll(true);
                        return 0;
                    }
                    if (OnViewKey(UINT(wParam))) return 0;
                    break;
            }
            break;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Redraw();
            SendNotify(message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
            return 0;
        case WM_SIZE: {
            // The base handles the resize first; then the scroll range is set again for the new
            // page height.
            LRESULT r = CSkinScrollWnd::OnMessage(message, wParam, lParam);
            SetLines(RowCount(), PageRows());
            return r;
        }
        default:
            break;
    }
    return CSkinScrollWnd::OnMessage(message, wParam, lParam);
}

void CRowView::Paint(Canvas& dc, const RECT&) {
    RECT c = ContentRect();
    dc.SaveDC();
    dc.IntersectClipRect(c);
    int n = RowCount();
    // Drawing starts at the top line and stops at the first row whose top lies below the content
    // area.
    for (int row = TopLine(); row < n; ++row) {
        RECT r = RowRect(row);
        if (r.top >= c.bottom) break;
        DrawRow(dc, row, r, IsRowSelected(row), row == m_hot);
    }
    // Single-selection views draw no focus rectangle.
    if (HasFocus() && m_caret >= 0 && m_multiSelect) {
        RECT r = RowRect(m_caret);
        if (r.bottom > c.top && r.top < c.bottom)
            dc.DrawFocusRect(InflatedRect(r, -1, -1), RGB(120, 140, 170));
    }
    dc.RestoreDC();
}
