/*
 * A skinned combo box made of an edit field child, a drop arrow, and a separate topmost popup
 * list, CComboxList, that reads its rows straight from the box. The box owns the list through
 * m_list: ShowDropDown creates and destroys it, and GetDroppedState checks both the pointer and
 * the window. Keys aimed at the box or its field pass through PreTranslateMessage first. The list
 * handles mouse moves and clicks and calls back Choose or RequestDelete. m_quiet mutes the field's
 * text-change reports while the box writes the text itself, so those writes neither clear the
 * selection nor notify the parent.
 */
#include "monitor/Controls/ComboxDlg.h"

#include <algorithm>

#include "monitor/Controls/ExDialog.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/Text.h"
#include "platform/window/KeyState.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {
// The watch timer checks every 100 ms whether the user has clicked elsewhere.
constexpr uintptr_t kWatchTimer = 1;
constexpr int kArrowWidth = 28;
// The code sent with SendCommand when a row is chosen.
constexpr int CBN_SELCHANGE = 1;
}  // namespace

// --- The list ----------------------------------------------------------------------------------

bool CComboxList::Open(HWND owner, const RECT& r) {
    // The height is the item count clamped to 1..kMaxRows rows, plus 2 for the border, and the
    // list sits just below the box's screen rectangle.
    int rows = std::clamp(m_combo.GetCount(), 1, kMaxRows);
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"ComboLBox", u"", WS_POPUP, r.left,
                  r.bottom, r.Width(), rows * kRowHeight + 2, owner))
        return false;
    // Shown without taking the activation: the keys stay with the box.
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    // Closes itself when the user clicks elsewhere in a frame.
    CExDialog::SetClickElsewhere(false);
    // SetClickElsewhere(false) resets the flag that this timer polls; once a click elsewhere sets
    // it, the list closes.
    SetTimer(m_hWnd, kWatchTimer, 100);
    return true;
}

void CComboxList::SetHighlight(int index) {
    // Mouse moves call this constantly, so an unchanged index skips the redraw.
    if (index == m_highlight) return;
    m_highlight = index;
    Redraw();
}

int CComboxList::RowAt(int y) const {
    // Rows start below the 1-px border: y = 1 + 2·kRowHeight gives row 2. For y = 0, (0 − 1) /
    // kRowHeight truncates to 0, so the y >= 1 test is what rejects the border.
    int row = (y - 1) / kRowHeight;
    return y >= 1 && row < m_combo.GetCount() ? row : -1;
}

// The delete mark takes the rightmost kMarkWidth pixels of every row.
bool CComboxList::OnDeleteMark(int x) const { return x >= Client().right - kMarkWidth; }

LRESULT CComboxList::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;  // a click picks, the frame stays active
        case WM_TIMER:
            // Closing goes through the box, which resets m_list.
            if (wParam == kWatchTimer && CExDialog::ClickElsewhere()) m_combo.ShowDropDown(false);
            return 0;
        case WM_MOUSEMOVE: {
            SetHighlight(RowAt(GET_Y_LPARAM(lParam)));
            bool hot = OnDeleteMark(GET_X_LPARAM(lParam));
            if (hot != m_markHot) {
                m_markHot = hot;
                Redraw();
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            int row = RowAt(GET_Y_LPARAM(lParam));
            if (row < 0) return 0;
            // A click on the mark only asks the parent to delete the entry; the list removes
            // nothing itself.
            if (OnDeleteMark(GET_X_LPARAM(lParam)))
                m_combo.RequestDelete(row);
            else
                m_combo.Choose(row);
            return 0;
        }
        default:
            return CSkinChild::OnMessage(message, wParam, lParam);
    }
}

void CComboxList::Paint(Canvas& dc, const RECT& c) {
    dc.FillSolidRect(c, RGB(255, 255, 255));
    const Font& font = ExDefaultFont();
    for (int i = 0; i < m_combo.GetCount(); ++i) {
        // Row i spans 1 + i·kRowHeight up to 1 + (i + 1)·kRowHeight, the same geometry RowAt
        // inverts.
        RECT row{1, 1 + i * kRowHeight, c.right - 1, 1 + (i + 1) * kRowHeight};
        bool hot = i == m_highlight;
        if (hot) dc.FillSolidRect(row, kSkinSelectionColour);
        dc.DrawText(m_combo.GetLBText(i),
                    {row.left + 8, row.top, row.right - kMarkWidth, row.bottom},
                    DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX, font,
                    kSkinTextColour);
        // The mark is drawn only on the highlighted row, in red while the pointer is over it.
        if (hot) {
            // The delete mark of the entry under the mouse.
            double cx = row.right - kMarkWidth / 2.0, cy = (row.top + row.bottom) / 2.0;
            COLORREF ink = m_markHot ? RGB(214, 60, 60) : RGB(130, 140, 155);
            Path x;
            x.MoveTo(cx - 3.5, cy - 3.5)
                .LineTo(cx + 3.5, cy + 3.5)
                .MoveTo(cx + 3.5, cy - 3.5)
                .LineTo(cx - 3.5, cy + 3.5);
            dc.StrokePath(x, Brush::Solid(ink), 1.6);
        }
    }
    dc.FrameRect(c, kSkinFocusBorderColour);
}

// --- The combo box -----------------------------------------------------------------------------

CComboxDlg::CComboxDlg() = default;
CComboxDlg::~CComboxDlg() = default;

bool CComboxDlg::Create(HWND parent, int id, int x, int y, int width, int height) {
    if (!CreateChild(parent, id, x, y, width, height)) return false;
    m_arrow = LoadPackImage(u"btn_arrow.png");
    m_edit.SetDrawBorder(false);
    m_edit.SetReportsKeys(false);
    int lineHeight = 20;
    // The field is 20 px high, centred vertically, and leaves kArrowWidth + 6 px free on the right
    // for the arrow.
    return m_edit.CreateChild(m_hWnd, 1001, 4, (height - lineHeight) / 2, width - kArrowWidth - 6,
                              lineHeight);
}

RECT CComboxDlg::ArrowRect() const {
    RECT c = Client();
    // The arrow sits at the right, inside the 1-px border.
    return {c.right - kArrowWidth - 1, 1, c.right - 1, c.bottom - 1};
}

int CComboxDlg::AddString(std::u16string_view text) {
    m_items.emplace_back(text);
    if (m_list) m_list->Redraw();
    return int(m_items.size()) - 1;
}

int CComboxDlg::InsertString(int index, std::u16string_view text) {
    // An index out of range appends instead of inserting.
    if (index < 0 || index > GetCount()) return AddString(text);
    m_items.insert(m_items.begin() + index, std::u16string(text));
    // The selection keeps pointing at the same entry: selection 2 with an insert at 1 becomes 3.
    if (m_curSel >= index) ++m_curSel;
    return index;
}

bool CComboxDlg::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return false;
    m_items.erase(m_items.begin() + index);
    // Deleting the selected entry clears the selection; deleting one before it shifts the
    // selection down.
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    if (m_list) {
        if (m_items.empty()) {
            ShowDropDown(false);
        } else {
            // An open list is resized to the new count, and its highlight is pulled back within
            // range.
            int rows = std::clamp(GetCount(), 1, CComboxList::kMaxRows);
            RECT r;
            GetWindowRect(m_list->GetSafeHwnd(), r);
            SetWindowPos(m_list->GetSafeHwnd(), nullptr, 0, 0, r.Width(),
                         rows * CComboxList::kRowHeight + 2, SWP_NOMOVE | SWP_NOZORDER);
            m_list->SetHighlight(std::min(m_list->Highlighted(), GetCount() - 1));
            m_list->Redraw();
        }
    }
    return true;
}

void CComboxDlg::ResetContent() {
    m_items.clear();
    m_curSel = -1;
    ShowDropDown(false);
}

std::u16string CComboxDlg::GetLBText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : std::u16string();
}

void CComboxDlg::SetCurSel(int index) {
    if (index < 0 || index >= GetCount()) {
        m_curSel = -1;
        return;
    }
    m_curSel = index;
    // m_quiet around SetText stops the field's change report from resetting m_curSel in OnMessage.
    m_quiet = true;
    m_edit.SetText(m_items[size_t(index)]);
    m_quiet = false;
    m_edit.SetSel(0, -1);
    if (m_list) m_list->SetHighlight(index);
}

// Returns the first match in list order; an empty prefix matches index 0.
int CComboxDlg::FindPrefix(std::u16string_view prefix, bool caseSensitive) const {
    for (int i = 0; i < GetCount(); ++i) {
        std::u16string_view item = m_items[size_t(i)];
        if (item.size() < prefix.size()) continue;
        std::u16string_view head = item.substr(0, prefix.size());
        if (caseSensitive ? head == prefix : EqualsNoCase(head, prefix)) return i;
    }
    return -1;
}

int CComboxDlg::Complete() {
    // There is no completion right after a deleting key, so backspacing is not undone by refilling
    // the text.
    if (LastKeyDeleted()) return -1;
    std::u16string typed = m_edit.GetText();
    std::u16string_view trimmed = Trim(typed);
    if (trimmed.empty()) return -1;
    bool caretAtEnd = m_edit.SelStart() == m_edit.SelEnd() && m_edit.Caret() == int(typed.size());
    int caret = m_edit.Caret();
    int index = FindPrefix(trimmed, true);
    if (index < 0) return -1;
    SetCurSel(index);
    // With items "alpha" and "alpine", typing "alp" with the caret at the end selects "alpha" and
    // highlights "ha", so further typing replaces the completion. Matching is case-sensitive, and
    // the selection starts at the trimmed length.
    if (caretAtEnd)
        m_edit.SetSel(int(trimmed.size()), -1);
    else
        m_edit.SetSel(caret, caret);
    return index;
}

int CComboxDlg::FindStringExact(std::u16string_view text) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)] == text) return i;
    return -1;
}

void CComboxDlg::ShowDropDown(bool show) {
    // Asking for the current state does nothing.
    if (show == GetDroppedState()) return;
    if (!show) {
        m_list.reset();
        Redraw();
        return;
    }
    // An empty box never opens its list.
    if (m_items.empty()) return;
    m_list = std::make_unique<CComboxList>(*this);
    RECT r;
    GetWindowRect(m_hWnd, r);
    // If the window cannot be made, m_list stays null and GetDroppedState stays false.
    if (!m_list->Open(m_hWnd, r)) {
        m_list.reset();
        return;
    }
    // The highlight starts on the current selection, or on none when it is -1.
    m_list->SetHighlight(m_curSel);
    Redraw();
}

bool CComboxDlg::GetDroppedState() const { return m_list && IsWindow(m_list->GetSafeHwnd()); }

void CComboxDlg::Choose(int index) {
    // The list closes first. Then the selection is written, focus returns to the field, and the
    // parent gets both CBN_SELCHANGE and the child notification.
    ShowDropDown(false);
    SetCurSel(index);
    SetFocus(m_edit.GetSafeHwnd());
    SendCommand(CBN_SELCHANGE);
    NotifyParent(kChildSelectionChanged);
}

void CComboxDlg::RequestDelete(int index) {
    // The row index travels in wParam; the parent decides whether to call DeleteString.
    if (HWND p = GetParent(m_hWnd)) SendMessage(p, WM_EX_DELETEITEM, WPARAM(index), 0);
}

bool CComboxDlg::PreTranslateMessage(MSG& msg) {
    // Only key-downs aimed at the box or its field are handled; everything else is passed on.
    if (msg.message != WM_KEYDOWN || (msg.hwnd != m_hWnd && msg.hwnd != m_edit.GetSafeHwnd()))
        return false;
    bool open = GetDroppedState();
    switch (msg.wParam) {
        case VK_DOWN:
        case VK_UP: {
            if (!open) {
                ShowDropDown(true);
                return true;
            }
            int n = GetCount(), h = m_list->Highlighted();
            // The highlight is clamped to the rows: from -1, both Down and Up go to 0.
            h = msg.wParam == VK_DOWN ? std::min(n - 1, h + 1) : std::max(0, h - 1);
            m_list->SetHighlight(h);
            return true;
        }
        case VK_RETURN:
            // Enter picks the highlighted row, or just closes an open list with no highlight; with
            // the list closed, Enter and Escape go to ReportEnterEscape, with true for Escape.
            if (open && m_list->Highlighted() >= 0)
                Choose(m_list->Highlighted());
            else if (open)
                ShowDropDown(false);
            else
                ReportEnterEscape(false);
            return true;
        case VK_ESCAPE:
            if (open)
                ShowDropDown(false);
            else
                ReportEnterEscape(true);
            return true;
        case VK_TAB:
            ShowDropDown(false);
            // Tab closes the list and asks the parent to move focus, backwards while Shift is
            // held.
            NotifyParent(GetKeyState(VK_SHIFT) < 0 ? kChildShiftTab : kChildTab);
            return true;
        default:
            return false;
    }
}

LRESULT CComboxDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_EX_CHILDNOTIFY:
            // The field's reports are the box's own.
            if (wParam == kChildTextChanged && !m_quiet) {
                // After typing, the selection survives only if the first exact match is the
                // selected index; with two identical entries, selecting the second one is lost
                // here.
                m_curSel = FindStringExact(m_edit.GetText()) == m_curSel ? m_curSel : -1;
                NotifyParent(kChildTextChanged);
            }
            return 0;
        case WM_COMMAND:
            // WM_COMMAND from the field is swallowed here.
            return 0;
        case WM_SETTEXT:
            m_quiet = true;
            m_edit.SetText(lParam ? reinterpret_cast<const char16_t*>(lParam) : u"");
            m_quiet = false;
            // Text set through WM_SETTEXT clears the selection even when it matches an item.
            m_curSel = -1;
            return 1;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return SendMessage(m_edit.GetSafeHwnd(), message, wParam, lParam);
        case WM_SETFOCUS:
        case WM_EX_TAKEFOCUS:
            SetFocus(m_edit.GetSafeHwnd());
            // WM_EX_TAKEFOCUS also selects the whole text.
            if (message == WM_EX_TAKEFOCUS) m_edit.SetSel(0, -1);
            return 0;
        case WM_LBUTTONDOWN:
            // A click on the arrow toggles the list, and focus goes to the field wherever the
            // click lands.
            if (PtInRect(ArrowRect(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
                ShowDropDown(!GetDroppedState());
                SetFocus(m_edit.GetSafeHwnd());
            } else {
                SetFocus(m_edit.GetSafeHwnd());
            }
            return 0;
        case WM_MOUSEMOVE: {
            bool hot = PtInRect(ArrowRect(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (hot != m_arrowHot) {
                m_arrowHot = hot;
                Redraw();
            }
            return 0;
        }
        case WM_ENABLE:
            // The enabled state is mirrored onto the field, and the base class still sees the
            // message.
            EnableWindow(m_edit.GetSafeHwnd(), wParam != 0);
            break;
        case WM_DESTROY:
            // The list is destroyed together with the box.
            m_list.reset();
            break;
        default:
            break;
    }
    return CSkinChild::OnMessage(message, wParam, lParam);
}

void CComboxDlg::Paint(Canvas& dc, const RECT& c) {
    bool enabled = IsWindowEnabled(m_hWnd);
    // The border takes the focus colour when the field or the box has focus, or while the list is
    // open.
    bool focused = GetFocus() == m_edit.GetSafeHwnd() || HasFocus() || GetDroppedState();
    dc.FillSolidRect(c, enabled ? RGB(255, 255, 255) : RGB(246, 247, 249));
    dc.FrameRect(c, focused ? kSkinFocusBorderColour : kSkinBorderColour);
    if (!m_arrow) return;
    // The arrow image is a strip of four frames: 0 normal, 1 hot, 2 dropped and 3 disabled, each a
    // quarter of the width.
    int frame = !enabled ? 3 : GetDroppedState() ? 2 : m_arrowHot ? 1 : 0;
    int fw = m_arrow->GetWidth() / 4, fh = m_arrow->GetHeight();
    RECT a = ArrowRect();
    // The chosen frame is centred vertically in the arrow rectangle at its natural height.
    RECT into{a.left, a.top + (a.Height() - fh) / 2, a.left + fw,
              a.top + (a.Height() - fh) / 2 + fh};
    dc.StretchBlt(into, m_arrow->Image(), {frame * fw, 0, frame * fw + fw, fh});
}
