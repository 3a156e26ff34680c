// The contact card: everything the local book holds about one contact, on five
// pages behind tabs (基本资料, 详细资料, 公司资料, 家庭资料, 备注资料). Opened by
// the address book for the one selected contact, always read-only: the
// confirm button is hidden and cancel reads "关闭".
//
// Owned by the address book window (CABDlgDlg), which creates it on first use
// (template 101, desktop as parent), points it at another contact while it is
// open, and destroys it when it writes recipients or changes account. Closing
// itself (close button, "关闭", Esc) it destroys its window and posts
// WM_AB_CARDCLOSED (lParam this card) to the address book, which then lets it
// go. Receives only its own controls' clicks.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "monitor/CardSetup/UI/CardPageDlg.h"
#include "monitor/CardSetup/CardToDB.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Contracts/TemplateIds.h"

enum CardElement : int {
    kCardClose = 1,
    kCardConfirm = 2,
    kCardCancel = 3,
    kCardHeading = 4,
    kCardSubHeading = 5,
    kCardTabFirst = 11,  // the five tabs, 11 to 15
};

class CCardSetupDlg : public CExDialog {
public:
    static constexpr int kTemplateId = IDD_CARD;
    static constexpr int kPageCount = 5;

    explicit CCardSetupDlg(plat::HWND addressBook);
    ~CCardSetupDlg() override;

    // First use: creates the window, reads the contact, shows it in front.
    // False when the window could not be made.
    bool Open(const std::u16string& dbPath, int id, bool shared);
    // While open: another contact, from page 1.
    void ShowContact(const std::u16string& dbPath, int id, bool shared);
    // What the contact list shows as the contact's department and company
    // (for a shared contact, its groups): the card shows them where the
    // contact's own record leaves them empty. Given before Open or ShowContact.
    void SetListedPlace(std::u16string department, std::u16string company) {
        m_listedDepartment = std::move(department);
        m_listedCompany = std::move(company);
    }

    int CurrentPage() const { return m_page; }  // 1 to 5
    CCardPageDlg& Page(int page) { return *m_pages[size_t(page - 1)]; }
    const ContactCard& Card() const { return m_card; }
    bool IsReadOnly() const { return m_readOnly; }
    // The tab buttons' clicks, as the user gives them.
    void ShowPage(int page);

protected:
    bool OnInitDialog() override;
    void OnCancel() override { CloseCard(); }
    void OnControlNotify(int id) override;
    // Esc closes the card, from the card itself or from a page.
    bool PreTranslateMessage(plat::MSG& msg) override;
    void OnEnterOrEscape(bool escape) override {
        if (escape) CloseCard();
    }

private:
    void Load(const std::u16string& dbPath, int id, bool shared);
    void FillPages();
    void ApplyReadOnly();
    void CloseCard();

    plat::HWND m_addressBook;
    std::u16string m_dbPath;
    int m_id = -1;
    bool m_shared = false;
    bool m_readOnly = true;
    int m_page = 1;
    ContactCard m_card;
    std::u16string m_listedDepartment, m_listedCompany;
    std::array<std::unique_ptr<CCardPageDlg>, kPageCount> m_pages;
};
