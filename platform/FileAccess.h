// Who may read a file or folder. Saved logins and address books are the user's
// own: they are kept readable and writable by their owner only, where the file
// system can say so.
#pragma once

#include <string_view>

namespace plat {

// "Owner only" is mode 0600 (a folder 0700) on Linux; on Windows a protected
// access list for the user, the system and the administrators alone.
//
// A file becomes readable and writable by its owner only, a folder also
// enterable by its owner only. False (with the last error) when it could not be.
bool SetOwnerOnly(std::u16string_view path);
// Makes a folder (one level) that is its owner's only from the start, so that
// nobody else can look in before its rights are set. False (with the last
// error) when it was not made, as for one that exists.
bool CreateOwnerOnlyDirectory(std::u16string_view path);
// True when nobody but the owner has any access (always false for a missing path).
bool IsOwnerOnly(std::u16string_view path);

}  // namespace plat
