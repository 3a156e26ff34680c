// The address book window: the group trees of the private and the shared book
// on the left, the contacts of the selected group (or of a search, or one
// initial letter) in the middle, and the To, Cc and Bcc lists on the right;
// "确定" types the chosen recipients into the compose window it was opened for.
//
// Owned by the monitor window, which creates it once (template 127, desktop as
// parent), hands it the account and the compose target before each showing
// and closes it in CloseAll. Hiding never destroys it; every showing starts
// with freshly read trees and empty recipient lists.
//
// Receives: WM_AB_TREEDBLCLK from its recipient lists (remove the entry),
// WM_AB_MSGBOXRESULT from its change-account box, WM_AB_CARDCLOSED from its
// contact card, WM_TIMER 1 (the compose window went away) and 2 (the showing
// is painted: the search snapshot may be read), WM_SIZE and
// WM_SIZING, WM_CLOSE and SC_CLOSE (hide), the menus' WM_COMMAND.
// Sends: WM_AB_SWITCHACCOUNT (posted) to the monitor window; and through
// CMonitorLink the sync, about-box and book-requested requests.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "monitor/Account/UI/SystemMenu.h"
#include "monitor/AddressBook/BookLayout.h"
#include "monitor/AddressBook/ComposeTargetGuard.h"
#include "monitor/AddressBook/ContactDirectory.h"
#include "monitor/AddressBook/UI/ContactListCtrl.h"
#include "monitor/AddressBook/RecipientLists.h"
#include "monitor/AddressBook/SearchBoxRules.h"
#include "monitor/Contracts/MonitorLink.h"
#include "monitor/Controls/EditEn.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Contracts/TemplateIds.h"
#include "monitor/Controls/TreeCtrlEx.h"
#include "monitor/Controls/TreeCtrlSp.h"

class CBubbleTipDlg;
class CCardSetupDlg;
class CMsgBoxDlg;

// Menu items of the window.
enum BookCommand : int {
    kCmdSearchAll = 106,
    kCmdSearchName = 107,
    kCmdSearchAddress = 108,
    kCmdChangeAccount = 109,
    kCmdCheckUpdate = 110,
    kCmdSynchronise = 111,
    kCmdAbout = 112,
    kCmdAddTo = 113,
    kCmdAddCc = 114,
    kCmdAddBcc = 115,
    kCmdShowCard = 116,
    kCmdRemoveTo = 117,
    kCmdRemoveCc = 118,
    kCmdRemoveBcc = 119,
    kCmdAddGroupTo = 120,
    kCmdAddGroupCc = 121,
    kCmdAddGroupBcc = 122,
    kCmdSearchPinyin = 123,
    kCmdClearRecent = 124,
    kCmdRemoveRecent = 125,  // the last: the menus' commands run up to it
};

// What the result indicator shows beside the label.
enum ResultIndicator : int { kResultNone = 0, kResultFound = 1, kResultNoneFound = 2 };

class CABDlgDlg : public CExDialog, public CBookWindow {
public:
    static constexpr int kTemplateId = IDD_ADDRESSBOOK;
    static constexpr uintptr_t kComposeTimer = 1;
    static constexpr uint32_t kComposeTimerMs = 500;
    // Due as soon as possible: timers come after the paints, so it starts the
    // search snapshot's reading once the showing has been painted.
    static constexpr uintptr_t kSnapshotTimer = 2;

    explicit CABDlgDlg(CMonitorLink& monitor);
    ~CABDlgDlg() override;

    // --- CBookWindow ------------------------------------------------------------------
    bool MakeWindow() override;
    plat::HWND Handle() const override { return GetSafeHwnd(); }
    void SetAccount(const std::u16string& account, const std::u16string& password) override;
    void SetComposeTarget(const ComposeTarget& target) override;
    void ShowBook() override;
    void CloseOwned() override;

    // --- State, for the tests and the demonstration ------------------------------------
    const CContactDirectory* Directory() const { return m_directory.get(); }
    CContactDirectory* Directory() { return m_directory.get(); }
    const CRecipientLists& Recipients() const { return m_recipients; }
    int SearchMode() const { return m_searchMode; }
    const ComposeTarget& Target() const { return m_target; }
    int Indicator() const { return m_indicator; }
    bool SearchBoxHasUserText() const { return m_searchRules.HasUserText(); }
    CTreeCtrlSp& GroupTree() { return m_groupTree; }
    CContactListCtrl& ContactList() { return m_contactList; }
    CEditEn& SearchBox() { return m_searchBox; }
    CTreeCtrlEx& RecipientList(RecipientField f) { return m_lists[size_t(f)]; }
    CCardSetupDlg* Card() const { return m_card.get(); }
    CMsgBoxDlg* ConfirmBox() const { return m_confirmBox.get(); }
    CBubbleTipDlg* UpdateTip() const { return m_updateTip; }
    CBubbleTipDlg* WriteTip() const { return m_writeTip; }
    // "还原(&R)" and "最小化(&N)" above the dialog's own items; the desktop
    // draws no system menu, so the window keeps it.
    const std::vector<SystemMenuItem>& SystemMenu() const { return m_systemMenu; }
    // The tree item of a directory node.
    HTREEITEM ItemOfNode(int node) const;
    // The result label's text, its runs joined.
    std::u16string ResultLabelText() const;

protected:
    bool OnInitDialog() override;
    void OnCancel() override { HideBook(); }
    void OnControlNotify(int id) override;
    void PaintBackground(plat::Canvas& dc) override;
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    // Set-up.
    void CreateElements();
    void CreateChildren();
    void Layout();
    void SaveSize(int width, int height);
    void ComposeBackground(int width, int height);

    // Notifications and commands.
    void OnNotify(int controlId, int code);
    void OnCommand(int id);
    void OnGroupSelected();
    void OnSearchFocus(bool gained);
    void OnSearchChanged();
    void OnClearSearch();
    void OnLetter(int id);
    void OnSearchModeMenu();
    void OnMainMenu();
    void OnContactsClicked(bool rightClick);
    void OnGroupRightClick();
    void OnRecipientListClicked(RecipientField f, bool rightClick);
    void OnConfirm();
    void OnChangeAccount();
    void OnConfirmBoxAnswer(int answer);
    void OnComposeTimer();
    void ShowCard();
    // The recent recipients' node: the node's menu clears it, an entry's
    // removes the picked ones; without entries the node leaves the tree.
    void ClearRecent();
    void RemoveRecent();
    void RememberSent();

    // Actions.
    // Every showing starts without the last one's search and letter.
    void EndSearchAndLetter();
    void LoadTrees();
    void RefreshContacts();
    void UpdateAddButtons();
    void AddPicked(RecipientField f);
    void AddGroup(RecipientField f);
    void RemoveSelected(RecipientField f);
    void RefillRecipientList(RecipientField f);
    void SetSearchText(std::u16string_view text);
    void SetSearchMode(int mode);
    void ShowSearchEnded();
    void PressLetter(int id);
    void SetIndicator(int indicator);
    void CloseCoveringWindows();
    void CloseCard();
    void CloseConfirmBox();
    void HideBook();
    void RaiseOwnedWindows();
    // After "检查更新": whether the updater was started.
    void ShowUpdateTip(bool started);
    // After "确定" left recipients out or a field does not read as written.
    void ShowWriteTip(const WriteReport& report);
    void ShowTip(CBubbleTipDlg*& slot, const char16_t* title, const std::u16string& text);
    plat::POINT CursorOrBelow(int elementId) const;

    CMonitorLink& m_monitor;
    std::u16string m_mailbox;
    ComposeTarget m_target;
    CComposeTargetGuard m_guard;
    int m_searchMode = kSearchAll;
    // The last of modes 0 to 2 chosen: the pinyin mode lasts one showing only,
    // after which the window searches this way again.
    int m_keptSearchMode = kSearchAll;
    CSearchBoxRules m_searchRules;
    int m_indicator = kResultNone;
    bool m_ignoreTreeSelection = false;
    bool m_initialised = false;

    std::unique_ptr<CContactDirectory> m_directory;
    CRecipientLists m_recipients;
    std::vector<HTREEITEM> m_treeItems;  // per directory node

    CTreeCtrlSp m_groupTree;
    CContactListCtrl m_contactList;
    CEditEn m_searchBox;
    std::array<CTreeCtrlEx, kRecipientFieldCount> m_lists;
    plat::Bitmap m_background;
    plat::Bitmap m_composedBackground;  // the bands put together for the present size
    plat::Bitmap m_foundIcon, m_noneFoundIcon;

    std::vector<SystemMenuItem> m_systemMenu = AccountSystemMenu();
    std::unique_ptr<CCardSetupDlg> m_card;
    std::unique_ptr<CMsgBoxDlg> m_confirmBox;
    CBubbleTipDlg* m_updateTip = nullptr;  // deletes itself with its window
    CBubbleTipDlg* m_writeTip = nullptr;   // likewise
};
