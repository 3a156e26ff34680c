// The dialog templates the monitor's windows are created from.
#pragma once

enum TemplateId : int {
    IDD_CARD = 101,          // the contact card
    IDD_CARD_BASE = 102,     // its five pages
    IDD_CARD_COMPANY = 103,
    IDD_CARD_DEMO = 104,
    IDD_CARD_DETAIL = 105,
    IDD_CARD_FAMILY = 106,
    IDD_ADDRESSBOOK = 127,   // CABDlgDlg
    IDD_ABOUT = 129,         // aboutDialog
    IDD_BUBBLETIP = 130,     // CBubbleTipDlg
    IDD_LOGIN = 132,         // loginDialog
    IDD_MSGBOX = 134,        // CMsgBoxDlg
    IDD_SRVSET = 136,        // srvsetDialog
    IDD_PROGRESS = 139,      // CWebProgressDlg
    IDD_NULLDLG = 143,       // nullDialog, the monitor window
    IDD_ADDRESSBTN = 145,    // CAddressBtnDlg
};
