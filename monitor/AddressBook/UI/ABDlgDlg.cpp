/*
 * The address book window. It holds a group tree, a contact list, a search box, letter buttons and
 * the To, Cc and Bcc recipient lists. SetAccount builds the CContactDirectory that supplies trees,
 * rows and search results, and SetComposeTarget records the compose window to write to. ShowBook
 * resets the recipients, the search and the letter filter on every showing. Picks and removals go
 * through m_recipients and are mirrored into the tree-control lists by RefillRecipientList.
 * OnConfirm writes the recipients to the target and hides the book. The search box's focus rules
 * live in m_searchRules, and each handler here applies the text they return.
 */
#include "monitor/AddressBook/UI/ABDlgDlg.h"

#include <algorithm>

#include "monitor/AddressBook/BookWindowSize.h"
#include "monitor/Files/Updater.h"
#include "monitor/CardSetup/UI/CardSetupDlg.h"
#include "monitor/Files/Log.h"
#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinPackImage.h"
#include "monitor/Compose/RecipientWriter.h"
#include "monitor/Controls/BCMenu.h"
#include "monitor/Controls/BubbleTipDlg.h"
#include "monitor/Controls/MsgBoxDlg.h"
#include "monitor/Controls/SkinDrawing.h"
#include "monitor/Text/VisibleText.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/ProcessStart.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

namespace {

const char16_t kTitle[] = u"Quillnet企业邮箱通讯录";
// Grey marks the placeholder and black marks typed text. The two label colours paint the result
// count line, with red used for the number and the mode note.
constexpr COLORREF kPlaceholderColour = RGB(150, 150, 150);
constexpr COLORREF kTypedColour = RGB(0, 0, 0);
constexpr COLORREF kLabelGrey = RGB(25, 25, 25);
constexpr COLORREF kLabelRed = RGB(220, 0, 0);

// The windowless elements: number, kind, image (with the strip's frame size
// and origin when it is one of several), caption.
struct Element {
    int id;
    ExControlKind kind;
    const char16_t* image;
    // For kExImage entries these are ignored. Other kinds pass them to SetImageStrip, so the three
    // header buttons cut their frames from one picture at origins 50, 25 and 0.
    int frameWidth, frameHeight, originY;
    const char16_t* caption;
};

// CreateElements adds these in this order. An entry with a null image gets no strip: the result
// indicator is painted by PaintBackground, and the labels draw only text.
constexpr Element kElements[] = {
    {kBookClose, kExPushButton, u"btn_main_header.png", 33, 25, 50, u""},
    {kBookMinimise, kExPushButton, u"btn_main_header.png", 28, 25, 25, u""},
    {kBookMenu, kExPushButton, u"btn_main_header.png", 28, 25, 0, u""},
    {kBookAddTo, kExPushButton, u"btn_add.png", 0, 0, 0, u"添加>>"},
    {kBookRemoveTo, kExPushButton, u"btn_add.png", 0, 0, 0, u"<<删除"},
    {kBookAddCc, kExPushButton, u"btn_add.png", 0, 0, 0, u"添加>>"},
    {kBookRemoveCc, kExPushButton, u"btn_add.png", 0, 0, 0, u"<<删除"},
    {kBookAddBcc, kExPushButton, u"btn_add.png", 0, 0, 0, u"添加>>"},
    {kBookRemoveBcc, kExPushButton, u"btn_add.png", 0, 0, 0, u"<<删除"},
    {kBookConfirm, kExPushButton, u"btn_normal.png", 0, 0, 0, u"确定"},
    {kBookCancel, kExPushButton, u"btn_normal.png", 0, 0, 0, u"取消"},
    {kBookAllLetters, kExPressButton, u"btn_letter2.gif", 0, 0, 0, u"全部"},
    {kBookOtherLetters, kExPressButton, u"btn_letter2.gif", 0, 0, 0, u"其他"},
    {kBookLabelTo, kExStaticText, nullptr, 0, 0, 0, u"收件人："},
    {kBookLabelCc, kExStaticText, nullptr, 0, 0, 0, u"抄送："},
    {kBookLabelBcc, kExStaticText, nullptr, 0, 0, 0, u"密送："},
    {kBookClearSearch, kExPushButton, u"btn_clearsearch.png", 0, 0, 0, u""},
    {kBookSearchMode, kExPushButton, u"btn_searcharrow.png", 0, 0, 0, u""},
    {kBookResultIndicator, kExImage, nullptr, 0, 0, 0, u""},
    {kBookSearchIcon, kExImage, u"btn_search.png", 0, 0, 0, u""},
    {kBookTitle, kExStaticText, nullptr, 0, 0, 0, kTitle},
    {kBookResultLabel, kExStaticText, nullptr, 0, 0, 0, u""},
};

// The element ids of the add and remove buttons, the list's child id, the three menu command ids,
// and the node text given to every item inserted in that list.
struct FieldControls {
    int add, remove, list, addCommand, removeCommand, groupCommand;
    const char16_t* nodeText;
};
// Rows must stay in kFieldTo, kFieldCc, kFieldBcc order: every handler indexes this table and
// m_lists with the same RecipientField number.
constexpr FieldControls kFields[kRecipientFieldCount] = {
    {kBookAddTo, kBookRemoveTo, kBookToList, kCmdAddTo, kCmdRemoveTo, kCmdAddGroupTo, u"Recv"},
    {kBookAddCc, kBookRemoveCc, kBookCcList, kCmdAddCc, kCmdRemoveCc, kCmdAddGroupCc, u"CC"},
    {kBookAddBcc, kBookRemoveBcc, kBookBccList, kCmdAddBcc, kCmdRemoveBcc, kCmdAddGroupBcc, u"BCC"},
};

struct SearchModeItem {
    int command;
    int mode;
    const char16_t* caption;
};
constexpr SearchModeItem kSearchModes[] = {
    {kCmdSearchAll, kSearchAll, u"全部"},
    {kCmdSearchName, kSearchName, u"姓名"},
    {kCmdSearchAddress, kSearchAddress, u"邮箱地址"},
    {kCmdSearchPinyin, kSearchPinyin, u"拼音"},
};

// A search limited to one kind of text says so before its count, so that a
// mode kept from an earlier search explains what it does not find.
std::u16string SearchModeNote(int mode) {
    // Example: kSearchName gives "按姓名 ". kSearchAll, or a mode not in the table, gives an empty
    // note.
    for (const SearchModeItem& m : kSearchModes)
        if (m.mode == mode && mode != kSearchAll) return u"按" + std::u16string(m.caption) + u" ";
    return u"";
}

}  // namespace

CABDlgDlg::CABDlgDlg(CMonitorLink& monitor) : CExDialog(kTemplateId), m_monitor(monitor) {}

CABDlgDlg::~CABDlgDlg() {
    // The tips stay open after the book hides. Each holds the address of its slot here, so it is
    // closed while that slot still exists.
    if (m_updateTip) m_updateTip->Close();  // it would clear a pointer in here
    if (m_writeTip) m_writeTip->Close();
    m_card.reset();
    m_confirmBox.reset();
    if (GetSafeHwnd()) DestroyWindow();
}

bool CABDlgDlg::MakeWindow() { return Create(nullptr); }

// --- Hand-over and showing --------------------------------------------------------------

void CABDlgDlg::SetAccount(const std::u16string& account, const std::u16string&) {
    // Every hand-over makes a fresh directory from the account's database path, and the second
    // argument is not used. The snapshot is only loaded when the zero-delay timer set in ShowBook
    // fires.
    m_mailbox = account;
    m_directory = std::make_unique<CContactDirectory>(AddressDbPathOf(account));
    m_directory->DeferSnapshotLoad(true);
    m_directory->OfferRecent(true);
}

void CABDlgDlg::SetComposeTarget(const ComposeTarget& target) {
    m_target = target;
    // The guard is asked in OnConfirm whether this target can still be written to.
    m_guard.Remember(target);
}

void CABDlgDlg::ShowBook() {
    // Taken before showing: only a window that was already visible or minimised is brought to the
    // top.
    const bool existed = IsWindowVisible(m_hWnd) || IsIconic(m_hWnd);
    // Pinyin is never stored in m_keptSearchMode, so each showing starts with the last other mode
    // chosen.
    m_searchMode = m_keptSearchMode;
    m_recipients.Clear();
    for (CTreeCtrlEx& list : m_lists) list.DeleteAllItems();
    m_contactList.ShowRows(nullptr);
    EndSearchAndLetter();
    LoadTrees();
    Layout();
    if (IsIconic(m_hWnd))
        ShowWindow(m_hWnd, SW_RESTORE);
    else
        ShowWindow(m_hWnd, SW_SHOW);
    if (existed) BringWindowToTop(m_hWnd);
    SetForegroundWindow(m_hWnd);
    // As at creation: a search box left focused would swallow the placeholder.
    SetFocus(m_groupTree.GetSafeHwnd());
    InvalidateRect(m_hWnd, nullptr, true);
    // The zero-interval timer fires once from the message loop after showing. Its handler kills it
    // and starts the deferred snapshot load.
    SetTimer(m_hWnd, kSnapshotTimer, 0);
}

void CABDlgDlg::EndSearchAndLetter() {
    m_searchRules.PlaceholderShown();
    // The box is set directly, not through SetSearchText, so no search runs for the placeholder.
    // The directory's own search and letter state are cleared below.
    m_searchBox.SetText(kSearchPlaceholder);
    m_searchBox.SetTextColour(kPlaceholderColour);
    ShowSearchEnded();
    PressLetter(kBookAllLetters);
    if (!m_directory) return;
    // A directory kept from the last showing (no new hand-over) forgets it too.
    if (m_directory->ShowsSearchResults()) m_directory->OnBnClickedBtnClearSearchKey(false);
    if (!m_directory->LetterFilter().empty()) m_directory->FilterByLetter(u"");
}

void CABDlgDlg::LoadTrees() {
    // Deleting the items changes the tree's selection, and this flag keeps OnGroupSelected from
    // acting on those changes.
    m_ignoreTreeSelection = true;
    m_groupTree.DeleteAllItems();
    m_treeItems.clear();
    m_ignoreTreeSelection = false;
    if (!m_directory) return;
    m_directory->LoadGroupTrees();
    const GroupTrees& trees = m_directory->Trees();
    m_treeItems.reserve(trees.nodes.size());
    // Parents must come before their children: m_treeItems[n.parent] is read before any later node
    // is pushed.
    for (size_t i = 0; i < trees.nodes.size(); ++i) {
        const GroupNode& n = trees.nodes[i];
        HTREEITEM parent = n.parent >= 0 ? m_treeItems[size_t(n.parent)] : TVI_ROOT;
        const std::u16string name = ShowHiddenCharacters(n.record.name);
        // The item data is the node index plus one, so node 0 is stored as 1. Readers subtract
        // one, which makes an item data of 0 read as node -1, meaning no node.
        m_treeItems.push_back(m_groupTree.InsertItem(name, parent, uintptr_t(i) + 1));
    }
    for (size_t i = 0; i < trees.nodes.size(); ++i)
        if (trees.nodes[i].expanded) m_groupTree.Expand(m_treeItems[i], CTreeCtrlSp::TVE_EXPAND);
    // The contact selection and the recipient lists have just been emptied, so no add or remove
    // applies yet.
    for (const FieldControls& f : kFields) {
        GetControl(f.add)->SetEnabled(false);
        GetControl(f.remove)->SetEnabled(false);
    }
    // Selecting the private top node lists its contacts, as a click would.
    if (trees.privateTop >= 0) {
        m_groupTree.SelectItem(m_treeItems[size_t(trees.privateTop)], false);
        OnGroupSelected();
    } else {
        RefreshContacts();
    }
}

HTREEITEM CABDlgDlg::ItemOfNode(int node) const {
    // Node numbers outside the built items, including -1, give nullptr.
    return node >= 0 && size_t(node) < m_treeItems.size() ? m_treeItems[size_t(node)] : nullptr;
}

void CABDlgDlg::CloseOwned() {
    CloseCoveringWindows();
    KillTimer(m_hWnd, kComposeTimer);
    KillTimer(m_hWnd, kSnapshotTimer);
    DestroyWindow();
}

// --- Set-up ---------------------------------------------------------------------------------

bool CABDlgDlg::OnInitDialog() {
    CExDialog::OnInitDialog();
    const BookWindowSize size = ReadBookWindowSize(kBookMinWidth, kBookMinHeight);
    // The saved size is clamped again here, so a stored size below the minimum still opens at
    // least kBookMinWidth by kBookMinHeight.
    SetWindowPos(m_hWnd, nullptr, 0, 0, std::max(size.cx, kBookMinWidth),
                 std::max(size.cy, kBookMinHeight),
                 SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(m_hWnd, kTitle);
    SetWindowIcons(m_hWnd, kProgramIconId);
    SetWindowLongPtr(m_hWnd, GWL_STYLE, GetWindowLongPtr(m_hWnd, GWL_STYLE) | kMinimizeBoxStyle);

    m_background = LoadPackBitmap(u"main_bg.png", ImagePackIndexPath(), ImagePackDataPath());
    m_foundIcon = LoadPackIcon(u"success.ico", IconPackIndexPath(), IconPackDataPath());
    m_noneFoundIcon = LoadPackIcon(u"hint.ico", IconPackIndexPath(), IconPackDataPath());
    CreateElements();
    CreateChildren();

    Layout();
    m_searchBox.SetText(kSearchPlaceholder);
    m_searchBox.SetTextColour(kPlaceholderColour);
    for (const FieldControls& f : kFields) {
        GetControl(f.add)->SetEnabled(false);
        GetControl(f.remove)->SetEnabled(false);
    }
    PressLetter(kBookAllLetters);
    SetFocus(m_groupTree.GetSafeHwnd());
    // The compose timer runs for the window's whole life and is killed only in CloseOwned.
    SetTimer(m_hWnd, kComposeTimer, kComposeTimerMs);
    // The WM_SIZE handler waits for this flag, because the SetWindowPos above sends WM_SIZE before
    // the elements and children exist.
    m_initialised = true;
    return false;
}

void CABDlgDlg::CreateElements() {
    auto place = [this](const Element& e) {
        CExControl& c = AddControl(e.id, e.kind);
        if (e.image) {
            PackImage image = LoadPackImage(e.image);
            // Image elements get a 4-frame strip with no frame size. Buttons pass their table
            // frame size and origin, which are zero except for the header buttons.
            if (e.kind == kExImage)
                SetImageStrip(c, image, 0, 0, 4);
            else
                SetImageStrip(c, image, e.frameWidth, e.frameHeight, 4, 0, e.originY);
        }
        c.SetCaption(e.caption);
    };
    for (const Element& e : kElements) place(e);
    // The letter ids must be contiguous. Example: kBookLetterA + 2 gets the caption "C".
    for (int id = kBookLetterA; id <= kBookLetterZ; ++id) {
        CExControl& c = AddControl(id, kExPressButton);
        SetImageStrip(c, LoadPackImage(u"btn_letter.gif"));
        // With m_clearsDown false, PressLetter alone decides which letter shows as down.
        c.m_clearsDown = false;  // the letter stays pressed while other buttons are clicked
        c.SetCaption(std::u16string(1, char16_t(u'A' + id - kBookLetterA)));
    }
    for (int id : {int(kBookAllLetters), int(kBookOtherLetters)})
        GetControl(id)->m_clearsDown = false;
    CExControl& title = *GetControl(kBookTitle);
    title.SetFont(16, FW_SEMIBOLD, false, false, u"Arial");
    title.SetColours(kSkinTitleColour, kSkinTitleColour);
    // The clear button is shown only while a search has results on screen.
    GetControl(kBookClearSearch)->SetVisible(false);
    GetControl(kBookClose)->SetTooltip(u"关闭");
    GetControl(kBookMinimise)->SetTooltip(u"最小化");
    GetControl(kBookMenu)->SetTooltip(u"主菜单");
    GetControl(kBookSearchMode)->SetTooltip(u"搜索方式");
    GetControl(kBookClearSearch)->SetTooltip(u"清除搜索");
}

void CABDlgDlg::CreateChildren() {
    // Children are made at the minimum size, and Layout then moves them to the real client size.
    const BookMetrics m = BookMetrics::Of(kBookMinWidth, kBookMinHeight);
    auto rectOf = [&](int id) {
        BookPlace p = BookPlaceOf(id, m, false);
        return RECT{p.x, p.y, p.x + p.width, p.y + p.height};
    };
    m_groupTree.Create(m_hWnd, kBookGroupTree, rectOf(kBookGroupTree));
    m_contactList.Create(m_hWnd, kBookContactList, rectOf(kBookContactList));
    const struct {
        const char16_t* text;
        int width;
    } columns[] = {{u"姓名", 80}, {u"电子邮件地址", 200}, {u"部门", 100}, {u"公司", 100}};
    for (int i = 0; i < 4; ++i) m_contactList.InsertColumn(i, columns[i].text, columns[i].width);
    m_contactList.SetRowHeight(CListCtrlDx::kDefaultRowHeight);
    RECT box = rectOf(kBookSearchBox);
    m_searchBox.CreateChild(m_hWnd, kBookSearchBox, box.left, box.top, box.Width(), box.Height());
    m_searchBox.SetDrawBorder(false);
    for (size_t f = 0; f < m_lists.size(); ++f)
        m_lists[f].Create(m_hWnd, kFields[f].list, rectOf(kFields[f].list));
    AddTabStop(m_groupTree.GetSafeHwnd());
    AddTabStop(m_searchBox.GetSafeHwnd());
    AddTabStop(m_contactList.GetSafeHwnd());
    for (CTreeCtrlEx& list : m_lists) AddTabStop(list.GetSafeHwnd());
}

void CABDlgDlg::Layout() {
    RECT client;
    GetClientRect(m_hWnd, client);
    // A running search switches BookLayout to the arrangement that makes room for the result
    // label.
    const BookMetrics m = BookMetrics::Of(client.Width(), client.Height());
    const bool search = m_directory && m_directory->ShowsSearchResults();
    // The result label is drawn by the frame; the other numbers from 1003 on
    // are child windows.
    for (const BookPlace& p : BookLayout(m, search)) {
        // Windowless elements are placed with SetBounds. Any other id is looked up as a child
        // window and moved.
        if (CExControl* c = GetControl(p.id))
            SetBounds(*c, p.x, p.y, p.width, p.height, p.KeepsImageSize() ? kKeepSize : kKeepNothing);
        else if (HWND child = GetDlgItem(m_hWnd, p.id))
            MoveWindow(child, p.x, p.y, p.width, p.height, true);
    }
    InvalidateRect(m_hWnd, nullptr, false);
}

void CABDlgDlg::SaveSize(int width, int height) {
    // A zero size and a minimised window are not saved, so the next opening uses the last real
    // size.
    if (width <= 0 || height <= 0 || IsIconic(m_hWnd)) return;
    SaveBookWindowSize(width, height);
}

void CABDlgDlg::PaintBackground(Canvas& dc) {
    RECT client;
    GetClientRect(m_hWnd, client);
    // The bands are put together once per size: stretching is the dear part
    // of a paint, and the picture only changes with the size.
    if (m_composedBackground.IsNull() || m_composedBackground.Width() != client.Width() ||
        m_composedBackground.Height() != client.Height())
        ComposeBackground(client.Width(), client.Height());
    dc.BitBlt(0, 0, client.Width(), client.Height(), m_composedBackground, 0, 0);
    // Nothing is drawn for kResultNone, or when the icon failed to load.
    const Bitmap* icon = m_indicator == kResultFound       ? &m_foundIcon
                         : m_indicator == kResultNoneFound ? &m_noneFoundIcon
                                                           : nullptr;
    if (icon && !icon->IsNull()) {
        const CExControl* place = GetControl(kBookResultIndicator);
        dc.DrawBitmap(place->m_x, place->m_y, *icon);
    }
}

void CABDlgDlg::ComposeBackground(int width, int height) {
    m_composedBackground = Bitmap(width, height);
    Canvas dc(m_composedBackground);
    // Without the background picture the whole client area is filled with one colour.
    if (m_background.IsNull()) {
        dc.FillSolidRect({0, 0, width, height}, RGB(241, 245, 250));
        return;
    }
    for (const BookBand& b : BookBackgroundBands(BookMetrics::Of(width, height))) {
        // Bands whose source and target sizes match are copied directly, and only the others are
        // stretched.
        if (b.from.Width() == b.to.Width() && b.from.Height() == b.to.Height())
            dc.BitBlt(b.to.left, b.to.top, b.to.Width(), b.to.Height(), m_background, b.from.left,
                      b.from.top);
        else
            dc.StretchBlt(b.to, m_background, b.from);
    }
}

// --- Messages -------------------------------------------------------------------------------

LRESULT CABDlgDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY:
            if (lParam) {
                const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
                OnNotify(GetDlgCtrlID(hdr->hwndFrom), hdr->code);
            }
            return 0;
        case WM_COMMAND: {
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            // A non-zero lParam marks a notification from a child control. Only the search box's
            // focus and change codes are taken here.
            if (lParam && id == kBookSearchBox && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
                OnSearchFocus(code == EN_SETFOCUS);
                return 0;
            }
            if (lParam && id == kBookSearchBox && code == EN_CHANGE) {
                OnSearchChanged();
                return 0;
            }
            // Menu commands arrive with lParam 0. Only ids from kCmdSearchAll to kCmdRemoveRecent
            // are handled, so new commands must lie within that range.
            if (lParam == 0 && id >= kCmdSearchAll && id <= kCmdRemoveRecent) {
                OnCommand(id);
                return 0;
            }
            break;
        }
        case WM_AB_TREEDBLCLK:
            // A double-click in a recipient list removes that list's selected entries.
            for (size_t f = 0; f < m_lists.size(); ++f)
                if (reinterpret_cast<HWND>(wParam) == m_lists[f].GetSafeHwnd())
                    RemoveSelected(RecipientField(f));
            return 0;
        case WM_AB_MSGBOXRESULT:
            OnConfirmBoxAnswer(int(wParam));
            return 0;
        case WM_AB_CARDCLOSED:
            // The message names the card that closed. Only the current card is dropped, so a late
            // message from an earlier card leaves a newer one open.
            if (m_card && reinterpret_cast<CCardSetupDlg*>(lParam) == m_card.get()) m_card.reset();
            return 0;
        case WM_TIMER:
            if (wParam == kComposeTimer) {
                OnComposeTimer();
                return 0;
            }
            if (wParam == kSnapshotTimer) {
                // The timer is killed first, so the deferred load starts only once for each
                // ShowBook.
                KillTimer(m_hWnd, kSnapshotTimer);
                if (m_directory) m_directory->StartDeferredSnapshotLoad();
                return 0;
            }
            break;
        case WM_SIZING: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            // Left edges (1 left, 4 top-left, 7 bottom-left) keep the right side fixed, and top
            // edges (3, 4, 5) keep the bottom. Example: with a minimum width of 600, dragging the
            // left edge to 500 wide sets left to right minus 600.
            const int edge = int(wParam);  // the system's WMSZ_ numbers
            if (r->Width() < kBookMinWidth) {
                if (edge == 1 || edge == 4 || edge == 7)
                    r->left = r->right - kBookMinWidth;
                else
                    r->right = r->left + kBookMinWidth;
            }
            if (r->Height() < kBookMinHeight) {
                if (edge == 3 || edge == 4 || edge == 5)
                    r->top = r->bottom - kBookMinHeight;
                else
                    r->bottom = r->top + kBookMinHeight;
            }
            // Returning 1 tells the system the rectangle was changed.
            return 1;
        }
        case WM_ACTIVATE: {
            LRESULT result = CExDialog::OnMessage(message, wParam, lParam);
            // Whenever the book is activated, its visible owned windows are lifted back above it.
            if (LOWORD(wParam) != 0) RaiseOwnedWindows();  // not WA_INACTIVE
            return result;
        }
        case WM_SIZE: {
            LRESULT result = CExDialog::OnMessage(message, wParam, lParam);
            if (m_initialised) {
                Layout();
                SaveSize(LOWORD(lParam), HIWORD(lParam));
            }
            return result;
        }
        default:
            break;
    }
    return CExDialog::OnMessage(message, wParam, lParam);
}

void CABDlgDlg::OnNotify(int controlId, int code) {
    switch (controlId) {
        case kBookGroupTree:
            if (code == TVN_SELCHANGED) OnGroupSelected();
            if (code == NM_RCLICK) OnGroupRightClick();
            break;
        case kBookContactList:
            // Keys move the selection too: the add buttons follow it either way.
            if (code == NM_CLICK || code == LVN_ITEMCHANGED) OnContactsClicked(false);
            if (code == NM_RCLICK) OnContactsClicked(true);
            if (code == NM_DBLCLK) {
                // The add buttons are updated first because AddPicked disables only the To button
                // afterwards.
                UpdateAddButtons();
                AddPicked(kFieldTo);
            }
            break;
        default:
            for (size_t f = 0; f < m_lists.size(); ++f) {
                if (controlId != kFields[f].list) continue;
                if (code == NM_CLICK || code == TVN_SELCHANGED)
                    OnRecipientListClicked(RecipientField(f), false);
                if (code == NM_RCLICK) OnRecipientListClicked(RecipientField(f), true);
            }
            break;
    }
}

void CABDlgDlg::OnControlNotify(int id) {
    // The letter range is checked before the per-field buttons, and All and Other go to the same
    // handler.
    if (id >= kBookLetterA && id <= kBookLetterZ) return OnLetter(id);
    for (size_t f = 0; f < m_lists.size(); ++f) {
        if (id == kFields[f].add) return AddPicked(RecipientField(f));
        if (id == kFields[f].remove) return RemoveSelected(RecipientField(f));
    }
    switch (id) {
        case kBookClose:
        case kBookCancel:
            return HideBook();
        case kBookMinimise:
            ShowWindow(m_hWnd, SW_MINIMIZE);
            return;
        case kBookMenu:
            return OnMainMenu();
        case kBookConfirm:
            return OnConfirm();
        case kBookAllLetters:
        case kBookOtherLetters:
            return OnLetter(id);
        case kBookClearSearch:
            return OnClearSearch();
        case kBookSearchMode:
            return OnSearchModeMenu();
        default:
            return;
    }
}

void CABDlgDlg::OnCommand(int id) {
    // Search-mode commands are matched first, then the add, remove and group commands of each
    // field.
    for (const SearchModeItem& m : kSearchModes)
        if (id == m.command) return SetSearchMode(m.mode);
    for (size_t f = 0; f < m_lists.size(); ++f) {
        if (id == kFields[f].addCommand) return AddPicked(RecipientField(f));
        if (id == kFields[f].removeCommand) return RemoveSelected(RecipientField(f));
        if (id == kFields[f].groupCommand) return AddGroup(RecipientField(f));
    }
    switch (id) {
        case kCmdChangeAccount:
            return OnChangeAccount();
        case kCmdCheckUpdate:
            // The updater by the shell's "open", under its name on this platform;
            // it shows nothing at once, so the user is told it was asked.
            return ShowUpdateTip(CheckForUpdates());
        case kCmdSynchronise:
            // An open progress window is only raised, so a second sync is not started over the
            // first.
            if (m_monitor.IsSyncProgressVisible())
                m_monitor.BringSyncProgressToFront();
            else
                m_monitor.SyncPersonal();
            return;
        case kCmdAbout:
            m_monitor.ShowAboutBox(m_hWnd);
            return;
        case kCmdShowCard:
            return ShowCard();
        case kCmdClearRecent:
            return ClearRecent();
        case kCmdRemoveRecent:
            return RemoveRecent();
        default:
            return;
    }
}

// --- The group tree and the contact list ---------------------------------------------------

void CABDlgDlg::OnGroupSelected() {
    if (m_ignoreTreeSelection || !m_directory) return;
    // Read before OnGroupChanged, which clears the flag.
    const bool hadUserText = m_searchRules.HasUserText();
    std::optional<std::u16string> text = m_searchRules.OnGroupChanged();
    HTREEITEM item = m_groupTree.GetSelectedItem();
    // The item data minus one is the node, so with no selection this gives -1.
    const int node = item ? int(m_groupTree.GetItemData(item)) - 1 : -1;
    m_directory->SelectNode(node);
    // When typed text gave way to the placeholder, SetSearchText runs OnSearchChanged and that
    // refreshes the rows. Otherwise the rows of the new node are shown directly.
    if (hadUserText && text) {
        GetControl(kBookResultLabel)->SetSegments({});
        SetSearchText(*text);
    } else {
        RefreshContacts();
    }
    GetControl(kBookResultIndicator)->Invalidate();
}

void CABDlgDlg::RefreshContacts() {
    // With no directory the list is shown empty.
    m_contactList.ShowRows(m_directory ? &m_directory->Rows() : nullptr);
    UpdateAddButtons();
}

void CABDlgDlg::OnContactsClicked(bool rightClick) {
    UpdateAddButtons();
    if (!rightClick) return;
    const std::vector<const ListedContact*> picked = m_contactList.SelectedRecords();
    if (picked.empty()) return;
    BCMenu menu;
    for (size_t f = 0; f < m_lists.size(); ++f) {
        // Each menu item follows its add button, which UpdateAddButtons has just set.
        const UINT state = GetControl(kFields[f].add)->m_enabled ? MF_ENABLED : MF_GRAYED;
        static const char16_t* const captions[] = {u"添加到“收件人”", u"添加到“抄送”",
                                                   u"添加到“密送”"};
        menu.AppendMenu(MF_STRING | state, UINT(kFields[f].addCommand), captions[f]);
    }
    // A person gone from the books has no card left to show.
    if (picked.size() == 1 && !m_directory->IsGone(picked.front()))
        menu.AppendMenu(MF_STRING, kCmdShowCard, u"查看联系人卡片");
    // The remove-from-recent item is offered only while the list shows recent contacts.
    if (m_directory->ListsRecent())
        menu.AppendMenu(MF_STRING, kCmdRemoveRecent, u"从最近联系人中移除");
    POINT at;
    GetCursorPos(at);
    menu.TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, m_hWnd);
}

void CABDlgDlg::OnGroupRightClick() {
    if (!m_groupTree.GetSelectedItem()) return;
    BCMenu menu;
    menu.AppendMenu(MF_STRING, kCmdAddGroupTo, u"添加到“收件人”");
    menu.AppendMenu(MF_STRING, kCmdAddGroupCc, u"添加到“抄送”");
    menu.AppendMenu(MF_STRING, kCmdAddGroupBcc, u"添加到“密送”");
    // The check on >= 0 keeps a missing recent node (-1) from matching a selected node of -1.
    if (m_directory && m_directory->SelectedNode() == m_directory->Trees().recentNode &&
        m_directory->SelectedNode() >= 0) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdClearRecent, u"清空最近联系人");
    }
    POINT at;
    GetCursorPos(at);
    menu.TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, m_hWnd);
}

void CABDlgDlg::UpdateAddButtons() {
    const std::vector<const ListedContact*> picked = m_contactList.SelectedRecords();
    for (size_t f = 0; f < m_lists.size(); ++f)
        GetControl(kFields[f].add)
            ->SetEnabled(!picked.empty() && m_recipients.CanAdd(RecipientField(f), picked));
}

void CABDlgDlg::ShowCard() {
    const std::vector<const ListedContact*> picked = m_contactList.SelectedRecords();
    if (picked.empty()) return;
    const ListedContact& c = *picked.front();
    // A card still open is reused: its contents are replaced. Otherwise a new card is made, and it
    // is dropped again if Open fails.
    const bool open = m_card && IsWindow(m_card->GetSafeHwnd());
    if (!open) m_card = std::make_unique<CCardSetupDlg>(m_hWnd);
    // The list's department and company columns, for a record without them.
    if (m_directory)
        for (const ContactRow& row : m_directory->Rows())
            if (row.record == &c) m_card->SetListedPlace(*row.department, *row.company);
    if (open) {
        m_card->ShowContact(c.dbPath, c.id, c.shared);
        return;
    }
    if (!m_card->Open(c.dbPath, c.id, c.shared)) m_card.reset();
}

// --- Recipient lists ----------------------------------------------------------------------

void CABDlgDlg::AddPicked(RecipientField f) {
    const std::vector<const ListedContact*> picked = m_contactList.SelectedRecords();
    if (picked.empty()) return;
    m_recipients.AddPicked(f, picked);
    RefillRecipientList(f);
    // Disabled straight away, without asking CanAdd again.
    GetControl(kFields[f].add)->SetEnabled(false);
}

void CABDlgDlg::AddGroup(RecipientField f) {
    HTREEITEM item = m_groupTree.GetSelectedItem();
    if (!item || !m_directory) return;
    std::vector<ContactRecord> members;
    // The item data minus one gives the node whose members are loaded.
    m_directory->LoadGroupMembers(int(m_groupTree.GetItemData(item)) - 1, members);
    m_recipients.AddGroup(f, std::move(members));
    RefillRecipientList(f);
}

void CABDlgDlg::RemoveSelected(RecipientField f) {
    // The list control's indexes are valid here because RefillRecipientList always rebuilds it in
    // m_recipients order.
    m_recipients.Remove(f, m_lists[size_t(f)].GetSelectedItems());
    RefillRecipientList(f);
    m_lists[size_t(f)].ClearSelection();
    GetControl(kFields[f].remove)->SetEnabled(false);
    const std::vector<const ListedContact*> picked = m_contactList.SelectedRecords();
    // Removed contacts can be added again, so the add button is checked again against the current
    // picks.
    GetControl(kFields[f].add)->SetEnabled(!picked.empty() && m_recipients.CanAdd(f, picked));
}

void CABDlgDlg::RefillRecipientList(RecipientField f) {
    CTreeCtrlEx& list = m_lists[size_t(f)];
    // Rebuilt in full from m_recipients, which keeps item indexes equal to recipient indexes for
    // Remove.
    list.DeleteAllItems();
    for (const ContactRecord& c : m_recipients.List(f))
        list.InsertItem(kFields[f].nodeText, ShowHiddenCharacters(c.name),
                        ShowHiddenCharacters(c.email));
    list.Redraw();
}

void CABDlgDlg::OnRecipientListClicked(RecipientField f, bool rightClick) {
    const bool selected = !m_lists[size_t(f)].GetSelectedItems().empty();
    // A click only enables the remove button. It is disabled again by RemoveSelected and
    // LoadTrees.
    if (selected) GetControl(kFields[f].remove)->SetEnabled(true);
    if (!rightClick || !selected) return;
    static const char16_t* const captions[] = {u"从“收件人”移除", u"从“抄送”移除", u"从“密送”移除"};
    BCMenu menu;
    menu.AppendMenu(MF_STRING, UINT(kFields[f].removeCommand), captions[f]);
    POINT at;
    GetCursorPos(at);
    menu.TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, m_hWnd);
}

// --- The search box -------------------------------------------------------------------------

void CABDlgDlg::OnSearchFocus(bool gained) {
    const std::u16string text = m_searchBox.GetText();
    std::optional<std::u16string> next =
        gained ? m_searchRules.OnFocus(text) : m_searchRules.OnBlur(text);
    // SetSearchText also runs the search, so a blur back to the placeholder ends the search.
    if (next) SetSearchText(*next);
    m_searchBox.SetTextColour(m_searchRules.HasUserText() ? kTypedColour : kPlaceholderColour);
}

void CABDlgDlg::SetSearchText(std::u16string_view text) {
    // The program's own changes are not reported by the box; the search must
    // still hear of them, as it would of any change of the text.
    m_searchBox.SetText(text);
    m_searchBox.SetTextColour(m_searchRules.HasUserText() ? kTypedColour : kPlaceholderColour);
    OnSearchChanged();
}

void CABDlgDlg::OnSearchChanged() {
    if (!m_directory) return;
    GetControl(kBookResultIndicator)->Invalidate();
    // A blank typed before or after a name is not looked for.
    const std::u16string box = m_searchBox.GetText();
    const std::u16string_view text = TrimBlanks(box);
    const bool wasSearch = m_directory->ShowsSearchResults();
    // A negative count is taken as no search running, for example an empty box or the placeholder.
    const int found =
        m_directory->OnEnChangeEditSearch(text, m_searchRules.HasUserText(), m_searchMode);
    if (found < 0) {
        ShowSearchEnded();
        // The layout and rows change only when this ends a search that was running.
        if (wasSearch) {
            Layout();
            RefreshContacts();
        }
        return;
    }
    GetControl(kBookClearSearch)->SetVisible(true);
    GetControl(kBookSearchIcon)->SetVisible(false);
    GetControl(kBookResultLabel)->SetVisible(true);
    std::vector<ExTextSegment> label = {{u"搜索到联系人 ", false, kLabelGrey},
                                        {Format(u"%d", found), false, kLabelRed},
                                        {u" 个！", false, kLabelGrey}};
    const std::u16string note = SearchModeNote(m_searchMode);
    // Example: with the name mode and 3 found, the label reads "按姓名 搜索到联系人 3 个！".
    if (!note.empty()) label.insert(label.begin(), {note, false, kLabelRed});
    GetControl(kBookResultLabel)->SetSegments(std::move(label));
    SetIndicator(found > 0 ? kResultFound : kResultNoneFound);
    // The layout changes only on entering a search, when the result label needs room.
    if (!wasSearch) Layout();
    RefreshContacts();
    // The rows were just replaced, so no selection is left to add.
    for (const FieldControls& f : kFields) GetControl(f.add)->SetEnabled(false);
}

void CABDlgDlg::OnClearSearch() {
    if (!m_directory) return;
    const bool focused = GetFocus() == m_searchBox.GetSafeHwnd();
    // A focused box is left empty for typing. Otherwise the placeholder returns in grey.
    if (focused) {
        m_searchBox.SetText(u"");
        m_searchRules.EmptiedForTyping();
    } else {
        m_searchBox.SetText(kSearchPlaceholder);
        m_searchBox.SetTextColour(kPlaceholderColour);
        m_searchRules.PlaceholderShown();
    }
    ShowSearchEnded();
    m_directory->OnBnClickedBtnClearSearchKey(focused);
    Layout();
    RefreshContacts();
}

void CABDlgDlg::ShowSearchEnded() {
    GetControl(kBookClearSearch)->SetVisible(false);
    GetControl(kBookSearchIcon)->SetVisible(true);
    GetControl(kBookResultLabel)->SetSegments({});
    SetIndicator(kResultNone);
}

void CABDlgDlg::SetIndicator(int indicator) {
    // Invalidated only on a real change, to avoid needless repaints.
    if (m_indicator == indicator) return;
    m_indicator = indicator;
    GetControl(kBookResultIndicator)->Invalidate();
}

std::u16string CABDlgDlg::ResultLabelText() const {
    std::u16string text;
    // The label text is the concatenation of its segments in order.
    for (const ExTextSegment& s : GetControl(kBookResultLabel)->m_segments) text += s.text;
    return text;
}

void CABDlgDlg::SetSearchMode(int mode) {
    m_searchMode = mode;
    // Pinyin applies to this showing only, and ShowBook goes back to the kept mode.
    if (mode != kSearchPinyin) m_keptSearchMode = mode;
    // Typed text is looked for again the new way at once.
    if (m_searchRules.HasUserText() && !m_searchBox.GetText().empty()) OnSearchChanged();
}

void CABDlgDlg::OnSearchModeMenu() {
    BCMenu menu;
    for (const SearchModeItem& m : kSearchModes)
        menu.AppendMenu(MF_STRING | (m.mode == m_searchMode ? MF_CHECKED : MF_UNCHECKED),
                        UINT(m.command), m.caption);
    // The menu opens at the lower-left corner of the mode button.
    const POINT at = CursorOrBelow(kBookSearchMode);
    menu.TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, m_hWnd);
}

void CABDlgDlg::OnMainMenu() {
    BCMenu menu;
    menu.AppendMenu(MF_STRING, kCmdChangeAccount, u"更换帐号");
    menu.AppendMenu(MF_STRING, kCmdCheckUpdate, u"检查更新");
    menu.AppendMenu(MF_STRING, kCmdSynchronise, u"同步通讯录");
    menu.AppendMenu(MF_STRING, kCmdAbout, u"关于");
    // Under the button, its right edge on the button's: the window's own edge.
    const CExControl* button = GetControl(kBookMenu);
    POINT at{button->m_x + button->m_width, button->m_y + button->m_height};
    ClientToScreen(m_hWnd, at);
    menu.TrackPopupMenu(TPM_RIGHTALIGN, at.x, at.y, m_hWnd);
}

POINT CABDlgDlg::CursorOrBelow(int elementId) const {
    const CExControl* c = GetControl(elementId);
    // Not the cursor: the element's lower-left corner, in screen coordinates.
    POINT at{c->m_x, c->m_y + c->m_height};
    ClientToScreen(m_hWnd, at);
    return at;
}

// --- Letters ----------------------------------------------------------------------------------

void CABDlgDlg::OnLetter(int id) {
    if (!m_directory) return;
    // Typed text is dropped before filtering. In a focused box it is emptied and the focus moves
    // to the tree, and the blur that follows puts the placeholder back. Otherwise the placeholder
    // is set directly.
    if (m_searchRules.HasUserText()) {
        if (GetFocus() == m_searchBox.GetSafeHwnd()) {
            SetSearchText(u"");
            SetFocus(m_groupTree.GetSafeHwnd());
        } else {
            m_searchRules.PlaceholderShown();
            SetSearchText(kSearchPlaceholder);
        }
        GetControl(kBookClearSearch)->SetVisible(false);
        GetControl(kBookResultLabel)->SetSegments({});
    }
    if (id >= kBookLetterA && id <= kBookLetterZ) {
        const std::u16string letter(1, char16_t(u'A' + id - kBookLetterA));
        // Clicking the letter already in force does not filter again.
        if (letter != m_directory->LetterFilter()) m_directory->FilterByLetter(letter);
    } else if (id == kBookOtherLetters) {
        m_directory->FilterByLetter(kLetterOther);
    } else {
        m_directory->FilterByLetter(u"");
    }
    PressLetter(id);
    RefreshContacts();
    for (const FieldControls& f : kFields) GetControl(f.add)->SetEnabled(false);
}

void CABDlgDlg::PressLetter(int id) {
    // kBookAllLetters through kBookLetterZ must be one contiguous range, with All and Other inside
    // it. Ids without an element are skipped.
    for (int k = kBookAllLetters; k <= kBookLetterZ; ++k)
        if (CExControl* c = GetControl(k)) c->SetDown(k == id);
}

// --- Confirm, hide, change account -------------------------------------------------------

void CABDlgDlg::OnConfirm() {
    CloseCoveringWindows();
    // When the compose window is no longer valid nothing is written, but the book still hides.
    if (m_guard.StillValid()) {
        // A write that fails goes the way of a vanished compose window: the
        // log says so and the book hides as after any "确定".
        WriteReport report;
        if (!WriteRecipients(m_target, m_recipients.ForWriter(), &report))
            WRITE_LOGF(u"OnBnClickedOk compose window %lld does not answer, writing stopped \r\n",
                       HandleToInt(m_target.anchor));
        else if (m_target.kind != ClientKind::None)
            RememberSent();
        // Any left-out address or differing field is reported in a tip.
        if (!report.Clean()) ShowWriteTip(report);
    } else if (m_target.kind != ClientKind::None) {
        WRITE_LOGF(u"OnBnClickedOk compose window %lld is gone, nothing written \r\n",
                   HandleToInt(m_target.anchor));
    }
    HideBook();
}

void CABDlgDlg::CloseCoveringWindows() {
    if (m_monitor.IsSyncProgressVisible()) m_monitor.CancelSyncProgress();
    m_monitor.CloseAboutBox();
    CloseCard();
    CloseConfirmBox();
}

void CABDlgDlg::CloseCard() { m_card.reset(); }

void CABDlgDlg::CloseConfirmBox() { m_confirmBox.reset(); }

void CABDlgDlg::ShowUpdateTip(bool started) {
    ShowTip(m_updateTip, u"检查更新",
            started ? u"已启动更新程序，正在检查新版本。" : u"无法启动更新程序。");
}

void CABDlgDlg::ShowWriteTip(const WriteReport& report) {
    std::u16string text;
    // Example: with 2 addresses left out, the text starts "2 个收件人的地址含有不能写入的字符，未写入。".
    if (report.leftOut > 0)
        text += plat::Format(u"%d 个收件人的地址含有不能写入的字符，未写入。", report.leftOut);
    if (report.fieldsDiffering > 0) text += u"收件人栏中的内容与所选的不一致，请发送前检查收件人。";
    ShowTip(m_writeTip, u"写入收件人", text);
}

// The tip stays after the book hides: it sits at the corner of the work area.
void CABDlgDlg::ShowTip(CBubbleTipDlg*& slot, const char16_t* title, const std::u16string& text) {
    // The previous tip is closed before a new one takes its place.
    if (slot) slot->Close();
    // The tip gets the slot's address, so it can clear the pointer itself when it closes.
    auto* tip = new CBubbleTipDlg(m_hWnd, -1, &slot);
    tip->SetTitle(title);
    tip->SetText(text);
    // The slot takes the tip only once it is created, and a tip that failed is deleted here.
    if (tip->Create())
        slot = tip;
    else
        delete tip;
}

void CABDlgDlg::RaiseOwnedWindows() {
    // The about box and the card stay in front of the book when it is clicked.
    std::vector<HWND> owned;
    // Every top-level window is walked, and only the visible ones owned by the book are kept.
    for (HWND w = FindWindowEx(nullptr, nullptr, nullptr, nullptr); w;
         w = FindWindowEx(nullptr, w, nullptr, nullptr))
        if (GetWindow(w, GW_OWNER) == m_hWnd && IsWindowVisible(w)) owned.push_back(w);
    for (HWND w : owned)
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CABDlgDlg::HideBook() {
    // Its own windows would stay on screen without it.
    m_monitor.CloseAboutBox();
    CloseCard();
    CloseConfirmBox();
    ShowWindow(m_hWnd, SW_HIDE);
    m_monitor.ClearBookRequested();
    // A kind of None stops the compose timer from watching and keeps a later confirm from writing.
    m_target.kind = ClientKind::None;
}

void CABDlgDlg::OnComposeTimer() {
    // The check runs only while the book is shown for a compose window.
    if (!IsWindowVisible(m_hWnd) || m_target.kind == ClientKind::None) return;
    // A closed compose window takes its anchor with it; a hidden one keeps it.
    if (!IsWindow(m_target.anchor) || !IsWindowVisible(m_target.anchor)) HideBook();
}

void CABDlgDlg::OnChangeAccount() {
    // A confirm box already open is brought forward, not made twice.
    if (m_confirmBox && IsWindow(m_confirmBox->GetSafeHwnd())) {
        BringWindowToTop(m_confirmBox->GetSafeHwnd());
        SetForegroundWindow(m_confirmBox->GetSafeHwnd());
        return;
    }
    m_confirmBox = std::make_unique<CMsgBoxDlg>(m_hWnd, u"您确定要退出，更换其他帐户登录吗？",
                                                u"更换帐户", 1, true);
    m_confirmBox->SetSizeClass(1);
    m_confirmBox->SetIconIndex(1);
    // A box that cannot be created is dropped, so the next request tries again.
    if (!m_confirmBox->Create(nullptr)) {
        m_confirmBox.reset();
        return;
    }
    ShowWindow(m_confirmBox->GetSafeHwnd(), SW_SHOW);
    SetForegroundWindow(m_confirmBox->GetSafeHwnd());
}

void CABDlgDlg::OnConfirmBoxAnswer(int answer) {
    // Any answer but 1 only closes the box.
    if (answer != 1) {
        CloseConfirmBox();
        return;
    }
    CloseCoveringWindows();
    ShowWindow(m_hWnd, SW_HIDE);
    m_target.kind = ClientKind::None;
    // The switch is posted to the monitor, so it runs after this handler has returned.
    PostMessage(m_monitor.MonitorWindow(), WM_AB_SWITCHACCOUNT, 0, 0);
}

// --- Recent recipients ------------------------------------------------------------------------

void CABDlgDlg::ClearRecent() {
    if (!m_directory) return;
    m_directory->ClearRecent();
    // The trees are reloaded so the recent node and its contacts reflect the change.
    LoadTrees();
}

void CABDlgDlg::RemoveRecent() {
    if (!m_directory || !m_directory->ListsRecent()) return;
    m_directory->RemoveRecent(m_contactList.SelectedRecords());
    // Once the last recent contact is gone the trees are reloaded. Otherwise AddCardtoList runs
    // and the rows are shown again.
    if (!m_directory->HasRecent()) return LoadTrees();
    m_directory->AddCardtoList();
    RefreshContacts();
}

void CABDlgDlg::RememberSent() {
    if (!m_directory) return;
    std::vector<ContactRecord> sent;
    // All three lists are joined in To, Cc, Bcc order.
    for (RecipientField f : {kFieldTo, kFieldCc, kFieldBcc})
        sent.insert(sent.end(), m_recipients.List(f).begin(), m_recipients.List(f).end());
    m_directory->RememberSent(sent);
}
