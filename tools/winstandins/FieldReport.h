// What a stand-in mail program's recipient fields hold, written to a file so
// that a test (or a person) can read what arrived: one line per field,
// "To: ...", "Cc: ...", "Bcc: ...", "Subject: ...", "Body: ...", in UTF-8; a line break or
// backslash inside a field is written as "\r", "\n" or "\\".
#pragma once

#include <string>

#include "tools/mailprograms/ComposeLayouts.h"

namespace standin {

std::string FieldReport(const mailprog::ComposeWindow& c);

// Writes the report; false when the file could not be written.
bool WriteFieldReport(const mailprog::ComposeWindow& c, const std::u16string& path);

}  // namespace standin
