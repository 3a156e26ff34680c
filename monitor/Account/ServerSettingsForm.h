// The rules of the server settings window, without the window: the six values
// of section SRVSET as the edit boxes hold them, their saving, and the filter
// that keeps a port box to digits.
#pragma once

#include <string>
#include <string_view>

#include "monitor/Account/LoginSettings.h"

// A port text the box may keep as it is: digits only, and no leading "0"
// unless the text is "0" (the empty text is valid too).
bool IsValidPortText(std::u16string_view text);
// The digits in order, without the zeros before the first other digit and
// without anything but digits; "0" when only zeros were there.
std::u16string FilterPortText(std::u16string_view text);

// Writes MailHost, SmtpHost, PopHost, MailPort, SmtpPort, PopPort of SRVSET in
// this order, each as it is (an empty value stands for the default).
void WriteServerSettings(const ServerSettings& settings);
