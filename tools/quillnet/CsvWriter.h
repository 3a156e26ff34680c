// Contacts as comma-separated values (RFC 4180): UTF-8, a header row, records
// ending in CRLF, a field quoted when it holds a comma, a quote or a line break.
#pragma once

#include <string>
#include <string_view>

#include "tools/quillnet/ExportBook.h"

// The header row.
std::string CsvHeader();
// One record: the columns of the header, in its order.
std::string CsvRecordOf(const ExportContact& contact);

// A field as RFC 4180 writes it: as it is, or quoted with its quotes doubled.
// A text that starts with "=", "+", "-", "@", a tab or a carriage return (or
// the full-width "＝", "＋", "－", "＠") gets an apostrophe in front, so that
// a spreadsheet shows it rather than running it as a formula.
std::string CsvField(std::u16string_view text);
