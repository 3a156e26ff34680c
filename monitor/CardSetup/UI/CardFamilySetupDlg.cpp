/*
 * Lays out the 家庭资料 page from a table of family_ columns. CCardPageDlg builds and fills the
 * controls from it.
 */
#include "monitor/CardSetup/UI/CardFamilySetupDlg.h"

#include "monitor/CardSetup/UI/CardPageLayout.h"

namespace {

// The region comes first, at Row(0) = 16. Fill and RegionChoice find it by
// &ContactCard::family_country, so its three combos stay apart from the other pages' regions.
const CardFieldEntry kFields[] = {
    {CardFieldKind::Region, u"城市：", &ContactCard::family_country, kFieldX, Row(0), kFullWidth,
     kRowHeight, &ContactCard::family_province, &ContactCard::family_city},
    {CardFieldKind::Edit, u"住址：", &ContactCard::family_address, kFieldX, Row(1), kFullWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"邮编：", &ContactCard::family_code, kFieldX, Row(2), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"电话：", &ContactCard::family_tel, kRightX, Row(2), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"传真：", &ContactCard::family_fax, kFieldX, Row(3), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"其他：", &ContactCard::family_other, kRightX, Row(3), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"家庭成员：", &ContactCard::family_member, kFieldX, Row(4), kFullWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"纪念日：", &ContactCard::family_anniversary, kFieldX, Row(5),
     kFullWidth, kRowHeight},
};

}  // namespace

// Hands the span of kFields to the shared page, which builds nothing until its window is created.
CCardFamilySetupDlg::CCardFamilySetupDlg() : CCardPageDlg(kTemplateId, kFields) {}
