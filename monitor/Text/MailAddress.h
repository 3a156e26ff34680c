// The mailbox address check of the login window.
#pragma once

#include <string_view>

// True when the text starts with a mailbox address: an optional local part and
// "@" (or a bare "@"), a domain label, then at least one "." and one more
// character. Letters, digits, "-", "_" and the ideographs U+4E00-U+9FA5 are
// allowed. Whatever follows the match is not examined, except its length: an
// account names its own folder, and a text too long for a folder name (more
// than 255 bytes of UTF-8) is refused.
bool IsMailAddress(std::u16string_view text);
