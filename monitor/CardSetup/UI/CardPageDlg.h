// What the five pages of the contact card have in common: a child window of
// the card (390 x 330) showing fields of the ContactCard, each a caption with
// its control, laid out from a table of the page. The page fills its controls
// from the card and can be made read-only; it sends nothing and receives only
// its controls' notices (a province chosen refills the cities beside it).
// Owned by CCardSetupDlg.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "monitor/CardSetup/CardToDB.h"
#include "monitor/CardSetup/RegionLists.h"
#include "monitor/Controls/ComboxDlg.h"
#include "monitor/Controls/DatetimeEx.h"
#include "monitor/Controls/EditEn.h"
#include "monitor/Controls/ExDialog.h"
#include "monitor/Controls/TreeCtrlSp.h"

enum class CardFieldKind { Edit, Sex, Birthday, Region, Addresses, Remark };

using CardText = std::u16string ContactCard::*;

// One field: what it shows and where its control goes (page coordinates); the
// caption stands right-aligned to the left of the control. A region field
// names its country, province and city columns.
struct CardFieldEntry {
    CardFieldKind kind;
    const char16_t* caption;
    CardText field;
    int x, y, width, height;
    CardText province = nullptr, city = nullptr;
};

// The remarks: several lines of text, wrapped, grey while read-only.
class CCardRemarkBox : public CSkinChild {
public:
    void SetText(std::u16string_view text);
    const std::u16string& Text() const { return m_text; }
    void SetGrey(bool on);
    bool IsGrey() const { return m_grey; }

protected:
    const char16_t* ClassName() const override { return u"Edit"; }
    void Paint(plat::Canvas& dc, const plat::RECT& client) override;

private:
    std::u16string m_text;
    bool m_grey = false;
};

class CCardPageDlg : public CExDialog {
public:
    static constexpr int kWidth = 390, kHeight = 330;

    CCardPageDlg(int templateId, std::span<const CardFieldEntry> fields);
    ~CCardPageDlg() override;

    void Fill(const ContactCard& card);
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }

    // The controls, for the card and its tests; null when the page has none.
    CEditEn* EditOf(CardText field) const;
    // 0 country, 1 province, 2 city of the region field whose country is `field`.
    CComboxDlg* RegionChoice(CardText country, int which) const;
    CComboxDlg* SexChoice() const { return m_sex.get(); }
    CDatetimeEx* Birthday() const { return m_birthday.get(); }
    CTreeCtrlSp* Addresses() const { return m_addresses.get(); }
    CCardRemarkBox* Remark() const { return m_remark.get(); }
    // The address-list buttons ("添 加", "编 辑", "删 除", "设为默认邮箱").
    CExControl* AddressButton(int i) const { return GetControl(kAddressButtonBase + i); }

    static constexpr int kAddressButtonBase = 20;

protected:
    bool OnInitDialog() override;
    void OnChildSelectionChanged(plat::HWND child) override;
    void PaintBackground(plat::Canvas& dc) override;
    // Esc on the page or in one of its fields closes the card: told upward.
    bool PreTranslateMessage(plat::MSG& msg) override;
    void OnEnterOrEscape(bool escape) override;

private:
    struct Region {
        CardText country;
        std::unique_ptr<CComboxDlg> choices[3];
    };

    void MakeField(const CardFieldEntry& entry, int index);
    void FillCities(Region& region);

    std::span<const CardFieldEntry> m_fields;
    std::vector<std::pair<CardText, std::unique_ptr<CEditEn>>> m_edits;
    std::vector<Region> m_regions;
    std::unique_ptr<CComboxDlg> m_sex;
    std::unique_ptr<CDatetimeEx> m_birthday;
    std::unique_ptr<CTreeCtrlSp> m_addresses;
    std::unique_ptr<CCardRemarkBox> m_remark;
    RegionLists m_regionLists;
    bool m_readOnly = false;
    int m_nextChildId = 1100;
};
