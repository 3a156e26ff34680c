// Where the address book writes: the compose window's anchor (the control its
// recipients are found from) and the mail program it belongs to. The detection
// finds it, the address button and the hot key hand it to the monitor window,
// which hands it to the address book, which gives it to the recipient writer.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

// The mail programs the detection tells apart. The numbers are the client
// kinds the button's WM_AB_OPENBOOK carries in lParam and the log shows.
enum class ClientKind : int {
    None = -1,
    FoxmailOld = 0,      // Foxmail before 7, its older compose window
    Foxmail = 1,
    Foxmail7 = 2,
    FlashMail = 3,
    OutlookExpress = 4,
    WordOutlook2003 = 5,  // Word's mail envelope, and Outlook 2003
    Outlook2007 = 6,
    Outlook2010 = 7,
    Outlook2013 = 8,
    Outlook2016 = 9,  // and later
};

constexpr int ToInt(ClientKind kind) { return static_cast<int>(kind); }
// A number as a message carries it; one outside the known kinds is None.
constexpr ClientKind ClientKindOf(intptr_t value) {
    return value >= 0 && value <= 9 ? static_cast<ClientKind>(value) : ClientKind::None;
}
// Word's envelope and Outlook of every version.
constexpr bool IsWordOrOutlook(ClientKind kind) {
    return ToInt(kind) >= ToInt(ClientKind::WordOutlook2003) &&
           ToInt(kind) <= ToInt(ClientKind::Outlook2016);
}

struct ComposeTarget {
    plat::HWND anchor = nullptr;
    ClientKind kind = ClientKind::None;
};
