// The --json forms of the listing commands: one document each, with the rows of
// the table form in the same order and the facts of its closing line.
#pragma once

#include <vector>

#include "monitor/Account/SavedLogins.h"
#include "monitor/AddressBook/ContactDirectory.h"

namespace quillnet {

// {"logins": [{"account", "rememberPassword", "autoLogin"}]}; never a password.
void PrintLoginsJson(const std::vector<SavedLogin>& logins);

// {"groups": [...], "privateGroups": N, "sharedGroups": N}: every group in the
// tree form's order (depth first, the private book first) with its level, its
// parent's id (null at the top), whether it is open, a company, and the group
// the address book opens on.
void PrintGroupsJson(const CContactDirectory& dir);

// {"group": {"id", "shared"} or null, "contacts": [...], "count": N}: the rows of
// the contact list, top to bottom, with the four columns and the contact's id,
// group, book and mobile. `found` adds "found": N, the search's result count.
void PrintContactsJson(const CContactDirectory& dir, const int* found);

}  // namespace quillnet
