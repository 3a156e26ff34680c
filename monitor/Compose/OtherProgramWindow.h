// Messages to the windows of other programs: compose windows, their fields
// and their ribbons. The monitor's main thread runs every window of the
// monitor, so a mail program that stops answering must not stop it: each
// message goes with a time-out (abort-if-hung on the system's desktop) and a
// window that does not answer in time makes the caller's operation fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/Window.h"

// Long enough for a busy but healthy mail program (one that is saving a draft
// or resolving names answers within a second), short enough that the user who
// pressed "确定" sees a pause rather than a frozen program. Writing stops at
// the first send that times out, so this is also the longest pause.
inline constexpr uint32_t kOtherProgramTimeoutMs = 2000;

// The time-out in effect; tests make it shorter. Returns the previous one.
uint32_t SetOtherProgramTimeout(uint32_t ms);

// False, with a log line, when the window did not answer in time, is hung,
// or is gone. Only for messages that point to no memory of the caller's.
bool SendToOtherProgram(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                        plat::LPARAM lParam, plat::LRESULT& result);

// A message whose lParam is a text (EM_REPLACESEL, WM_SETTEXT). The text is
// copied; when the send times out the copy is kept for the rest of the run,
// because the window may still take the message later and read it.
bool SendTextToOtherProgram(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                            std::u16string_view text);

// The window's text by WM_GETTEXTLENGTH and WM_GETTEXT: the system gives no
// text of another program's edit control through GetWindowText. Nothing when
// a send failed. The buffer of a timed-out WM_GETTEXT is kept like the texts
// above, as a late answer writes into it.
std::optional<std::u16string> ReadOtherProgramText(plat::HWND hwnd);
