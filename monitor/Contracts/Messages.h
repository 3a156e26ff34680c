// Every private message of the monitor, in one place (all WM_USER + n, WM_USER
// being 0x400). Two names share 0xC0D on purpose: WM_AB_SYNCEVENT goes to the
// monitor window and WM_AB_PROGRESS to the progress window, so a window never
// sees both.
#pragma once

#include "platform/window/Window.h"

// The monitor window's own.
constexpr plat::UINT WM_AB_QUIT = plat::WM_USER + 1000;           // 0x7E8, from other programs
constexpr plat::UINT WM_AB_LOGGEDIN = plat::WM_USER + 1001;       // 0x7E9
constexpr plat::UINT WM_AB_SWITCHACCOUNT = plat::WM_USER + 1002;  // 0x7EA, from the address book
constexpr plat::UINT WM_AB_OPENBOOK = plat::WM_USER + 2001;       // 0xBD1, anchor window / client kind
constexpr plat::UINT WM_AB_SYNCEVENT = plat::WM_USER + 2061;      // 0xC0D, value / event
// To itself: free the windows that asked to go from inside their own handlers.
constexpr plat::UINT WM_AB_FREEWINDOWS = plat::WM_APP + 1;

// The progress window's, posted by the web calls and the sync code.
constexpr plat::UINT WM_AB_PROGRESS = plat::WM_USER + 2061;  // 0xC0D, command / value
static_assert(WM_AB_SYNCEVENT == WM_AB_PROGRESS && WM_AB_SYNCEVENT == 0xC0D,
              "the sync events and the progress commands share one number");

// Frame of the skinned windows.
constexpr plat::UINT WM_EX_RELOADIMAGES = plat::WM_USER + 2009;   // 0xBD9
constexpr plat::UINT WM_EX_HIDESHOW = plat::WM_USER + 2083;       // 0xC23, lParam 0 hide / 1 show
constexpr plat::UINT WM_EX_CHILDNOTIFY = plat::WM_USER + 2085;    // 0xC25, wParam event, lParam child
constexpr plat::UINT WM_EX_ENTERESCAPE = plat::WM_USER + 2087;    // 0xC27, wParam 0 Enter / 1 Escape
constexpr plat::UINT WM_EX_TAKEFOCUS = plat::WM_USER + 2090;      // 0xC2A, wParam 0 forward / 1 back
constexpr plat::UINT WM_EX_CONTROLNOTIFY = plat::WM_USER + 3000;  // 0xFB8, lParam low word id

// From the skinned controls and the sync code to the windows that use them.
constexpr plat::UINT WM_AB_TREEDBLCLK = plat::WM_USER + 2053;    // 0xC05, wParam the list
constexpr plat::UINT WM_EX_DELETEITEM = plat::WM_USER + 2086;    // 0xC26, wParam item index
// To the login window; lParam null, or (sent) a failure text for its status line.
constexpr plat::UINT WM_AB_LOGINENABLE = plat::WM_USER + 2094;   // 0xC2E
constexpr plat::UINT WM_AB_MSGBOXRESULT = plat::WM_USER + 2095;  // 0xC2F, wParam the answer
// The contact card closed itself: to the address book, lParam the card.
constexpr plat::UINT WM_AB_CARDCLOSED = plat::WM_USER + 2096;    // 0xC30

static_assert(WM_AB_QUIT == 0x7E8 && WM_AB_OPENBOOK == 0xBD1 && WM_EX_RELOADIMAGES == 0xBD9);
static_assert(WM_EX_HIDESHOW == 0xC23 && WM_EX_CHILDNOTIFY == 0xC25 && WM_EX_DELETEITEM == 0xC26);
static_assert(WM_EX_ENTERESCAPE == 0xC27 && WM_EX_TAKEFOCUS == 0xC2A && WM_EX_CONTROLNOTIFY == 0xFB8);
static_assert(WM_AB_TREEDBLCLK == 0xC05 && WM_AB_LOGINENABLE == 0xC2E && WM_AB_MSGBOXRESULT == 0xC2F);
