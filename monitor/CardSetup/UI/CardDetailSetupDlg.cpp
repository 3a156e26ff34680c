/*
 * Lays out the 详细资料 page: sex, birthday, the home region and the personal edits. CCardPageDlg
 * creates and fills the controls from this table.
 */
#include "monitor/CardSetup/UI/CardDetailSetupDlg.h"

#include "monitor/CardSetup/UI/CardPageLayout.h"

namespace {

// Sex and Birthday each map to one control slot in CCardPageDlg, so the table holds only one of
// each. The last row, Row(7), gives y = 16 + 34 × 7 = 254 and ends at 276, inside the 330-pixel
// page. The region entry is found again in Fill by its country column, &ContactCard::country.
const CardFieldEntry kFields[] = {
    {CardFieldKind::Sex, u"性别：", &ContactCard::sex, kFieldX, Row(0), kHalfWidth, kRowHeight},
    {CardFieldKind::Birthday, u"生日：", &ContactCard::birthday, kRightX, Row(0), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Region, u"城市：", &ContactCard::country, kFieldX, Row(1), kFullWidth,
     kRowHeight, &ContactCard::province, &ContactCard::city},
    {CardFieldKind::Edit, u"住址：", &ContactCard::address, kFieldX, Row(2), kFullWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"邮编：", &ContactCard::code, kFieldX, Row(3), kHalfWidth, kRowHeight},
    {CardFieldKind::Edit, u"电话：", &ContactCard::tel, kRightX, Row(3), kHalfWidth, kRowHeight},
    {CardFieldKind::Edit, u"传真：", &ContactCard::fax, kFieldX, Row(4), kHalfWidth, kRowHeight},
    {CardFieldKind::Edit, u"MSN：", &ContactCard::msn, kRightX, Row(4), kHalfWidth, kRowHeight},
    {CardFieldKind::Edit, u"QQ：", &ContactCard::qq, kFieldX, Row(5), kHalfWidth, kRowHeight},
    {CardFieldKind::Edit, u"爱好：", &ContactCard::favorite, kRightX, Row(5), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"其他：", &ContactCard::other, kFieldX, Row(6), kFullWidth, kRowHeight},
    {CardFieldKind::Edit, u"个人网站：", &ContactCard::website, kFieldX, Row(7), kFullWidth,
     kRowHeight},
};

}  // namespace

// The table is static and outlives the page, which keeps only a span of it.
CCardDetailSetupDlg::CCardDetailSetupDlg() : CCardPageDlg(kTemplateId, kFields) {}
