// The contact card's page 详细资料: sex, birthday, home region and address, the numbers, and the
// rest of the personal details. A child window of CCardSetupDlg, which owns it, fills it and makes
// it read-only; it sends and receives nothing of its own.
#pragma once

#include "monitor/CardSetup/UI/CardPageDlg.h"
#include "monitor/Contracts/TemplateIds.h"

class CCardDetailSetupDlg : public CCardPageDlg {
public:
    static constexpr int kTemplateId = IDD_CARD_DETAIL;
    CCardDetailSetupDlg();
};
