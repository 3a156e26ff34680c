// The contact card's page 基本资料: the name, nickname and mobile, and the list of addresses with
// the default one marked. A child window of CCardSetupDlg, which owns it, fills it and makes it
// read-only; it sends and receives nothing of its own.
#pragma once

#include "monitor/CardSetup/UI/CardPageDlg.h"
#include "monitor/Contracts/TemplateIds.h"

class CCardBaseSetupDlg : public CCardPageDlg {
public:
    static constexpr int kTemplateId = IDD_CARD_BASE;
    CCardBaseSetupDlg();
};
