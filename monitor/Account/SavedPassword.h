// The form login.db keeps a password in. Where the system seals data for its
// user, the password is sealed for the signed-in user with the account as
// extra entropy: login.db is shared by the machine's users there, and the mask
// alone is reversible by anyone who reads the file. Elsewhere it is masked
// (PasswordMask.h) and the file is kept for its owner alone.
#pragma once

#include <string>
#include <string_view>

// The text a sealed password is stored under: a prefix no masked or plain
// value has (masks are hexadecimal, plain values shorter than 32 characters),
// then the sealed bytes in lowercase hexadecimal.
inline constexpr std::u16string_view kSealedPasswordPrefix = u"dpapi1:";

bool IsSealedPassword(std::u16string_view stored);
// The value to store for a password, sealed where the system can, masked
// otherwise (also when sealing fails: the login is saved as before).
std::u16string StorePassword(std::u16string_view account, std::u16string_view password);
// The password a stored value holds, of any form: sealed, masked or plain.
// False for a sealed value this user cannot open (another user's, another
// machine's, or damaged): the login then counts as one with no saved password.
bool OpenStoredPassword(std::u16string_view account, std::u16string_view stored,
                        std::u16string& password);
