// The progress window's message, as the web calls and the sync code post it:
// wParam is the command, lParam its value; and whether a web call posts the
// finished notice.
#pragma once

#include "monitor/Contracts/Messages.h"

enum : plat::WPARAM {
    kProgressText = 0,     // lParam: a posted text for the status line (MessageText.h), or 0
    kProgressPercent = 2,  // lParam: 0 to 100
    kProgressShow = 3,     // show title and text
    kProgressHide = 4,     // hide the window (the finished notice)
};

// Whether the progress window gets the finished notice (kProgressHide) once
// the callback has returned: only for kPostFinishNotice. The private book's
// call carries 3, which posts nothing either: the chain goes on.
enum FinishNotice : int {
    kNoFinishNotice = 0,
    kPostFinishNotice = 2,
    kChainGoesOn = 3,
};
