// The contact card's page 备注资料: the remarks, in grey while the card is read-only.
// A child window of CCardSetupDlg, which owns it, fills it and makes it
// read-only; it sends and receives nothing of its own.
#pragma once

#include "monitor/CardSetup/UI/CardPageDlg.h"
#include "monitor/Contracts/TemplateIds.h"

class CCardDemoSetupDlg : public CCardPageDlg {
public:
    static constexpr int kTemplateId = IDD_CARD_DEMO;
    CCardDemoSetupDlg();
};
