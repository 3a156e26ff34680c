// The contact card's page 公司资料: the company, department and post, its region and address and
// numbers.
// A child window of CCardSetupDlg, which owns it, fills it and makes it
// read-only; it sends and receives nothing of its own.
#pragma once

#include "monitor/CardSetup/UI/CardPageDlg.h"
#include "monitor/Contracts/TemplateIds.h"

class CCardCompanySetupDlg : public CCardPageDlg {
public:
    static constexpr int kTemplateId = IDD_CARD_COMPANY;
    CCardCompanySetupDlg();
};
