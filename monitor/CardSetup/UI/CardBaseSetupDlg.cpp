/*
 * Describes the first card page as four field entries: three single-line edits and the address
 * list. Each is tied to a ContactCard member and placed with the shared layout constants, then
 * handed with the template id to CCardPageDlg.
 */
#include "monitor/CardSetup/UI/CardBaseSetupDlg.h"

#include "monitor/CardSetup/UI/CardPageLayout.h"

namespace {

const CardFieldEntry kFields[] = {
    {CardFieldKind::Edit, u"名字：", &ContactCard::name, kFieldX, Row(0), kFullWidth, kRowHeight},
    {CardFieldKind::Edit, u"昵称：", &ContactCard::alias, kFieldX, Row(1), kFullWidth, kRowHeight},
    {CardFieldKind::Edit, u"手机：", &ContactCard::mobile, kFieldX, Row(2), kFullWidth, kRowHeight},
    {CardFieldKind::Addresses, u"电子邮件：", &ContactCard::email, kFieldX, Row(3), 196, 156},
};

}  // namespace

CCardBaseSetupDlg::CCardBaseSetupDlg() : CCardPageDlg(kTemplateId, kFields) {}
