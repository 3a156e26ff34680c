/*
 * Gives the 备注资料 page its single field, a remarks box.
 */
#include "monitor/CardSetup/UI/CardDemoSetupDlg.h"

#include "monitor/CardSetup/UI/CardPageLayout.h"

namespace {

// Off the grid: the caption sits 24 pixels above, at y 16, and the box runs to 374 by 310.
const CardFieldEntry kFields[] = {
    {CardFieldKind::Remark, u"备注资料：", &ContactCard::remark, 12, 40, 362, 270},
};

}  // namespace

CCardDemoSetupDlg::CCardDemoSetupDlg() : CCardPageDlg(kTemplateId, kFields) {}
