/*
 * Lays out the 公司资料 page as a table of ten fields on the shared grid. CCardPageDlg turns each
 * entry into a captioned control when the window is made, and fills them from the ContactCard's
 * company_ columns.
 */
#include "monitor/CardSetup/UI/CardCompanySetupDlg.h"

#include "monitor/CardSetup/UI/CardPageLayout.h"

namespace {

// The table order is the order MakeField numbers captions (100 + index) and the order Fill visits
// them. A half-width pair shares one Row, with one field at kFieldX and one at kRightX. The region
// entry's field is its country column, and the entry also names the province and city columns.
const CardFieldEntry kFields[] = {
    {CardFieldKind::Edit, u"公司：", &ContactCard::company_name, kFieldX, Row(0), kFullWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"部门：", &ContactCard::company_department, kFieldX, Row(1), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"职位：", &ContactCard::company_post, kRightX, Row(1), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Region, u"城市：", &ContactCard::company_country, kFieldX, Row(2), kFullWidth,
     kRowHeight, &ContactCard::company_province, &ContactCard::company_city},
    {CardFieldKind::Edit, u"住址：", &ContactCard::company_address, kFieldX, Row(3), kFullWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"邮编：", &ContactCard::company_code, kFieldX, Row(4), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"电话：", &ContactCard::company_tel, kRightX, Row(4), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"传真：", &ContactCard::company_fax, kFieldX, Row(5), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"其他：", &ContactCard::company_other, kRightX, Row(5), kHalfWidth,
     kRowHeight},
    {CardFieldKind::Edit, u"公司网站：", &ContactCard::company_website, kFieldX, Row(6), kFullWidth,
     kRowHeight},
};

}  // namespace

CCardCompanySetupDlg::CCardCompanySetupDlg() : CCardPageDlg(kTemplateId, kFields) {}
