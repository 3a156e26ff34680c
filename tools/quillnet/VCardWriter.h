// Contacts as vCard 4.0 (RFC 6350): text values escaped, lines ending in CRLF
// and folded at 75 octets without cutting a UTF-8 character.
#pragma once

#include <string>
#include <string_view>

#include "tools/quillnet/ExportBook.h"

// One card: FN, N from the name, EMAIL for each of its addresses, TEL for the
// mobile and the work and home phones and fax, ORG with the department, TITLE,
// ADR for work and home, URL, X-QQ, X-MSN, NOTE, and the group as CATEGORIES.
std::string VCardOf(const ExportContact& contact);

// A text value: backslash, comma and semicolon escaped, every line break (CRLF,
// LF or CR) as "\n", other control characters but the tab left out.
std::string EscapeVCardText(std::u16string_view text);

// A content line (without its line end) folded: CRLF and a blank before each
// continuation, so that no line exceeds 75 octets; ends with CRLF.
std::string FoldVCardLine(std::string_view line);
