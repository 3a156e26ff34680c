// The address book of an account named on the command line.
#pragma once

#include <string>

namespace quillnet {

// The account's Address.db, through the account folder's rules; false, with a
// message, for a name that cannot be an account folder or an account that has
// no book here.
bool FindAccountBook(const std::string& account, std::u16string& path);

}  // namespace quillnet
