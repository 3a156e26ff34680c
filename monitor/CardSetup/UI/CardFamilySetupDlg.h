// The contact card's page 家庭资料: the home region, address and numbers, the family members and
// the anniversary. A child window of CCardSetupDlg, which owns it, fills it and makes it read-only;
// it sends and receives nothing of its own.
#pragma once

#include "monitor/CardSetup/UI/CardPageDlg.h"
#include "monitor/Contracts/TemplateIds.h"

class CCardFamilySetupDlg : public CCardPageDlg {
public:
    static constexpr int kTemplateId = IDD_CARD_FAMILY;
    CCardFamilySetupDlg();
};
