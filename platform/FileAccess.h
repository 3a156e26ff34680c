// Who may read a file or folder. Saved logins and address books are the user's
// own: they are kept readable and writable by their owner only, where the file
// system can say so.
#pragma once

#include <string_view>

namespace plat {

// A file becomes readable and writable by its owner only, a folder also
// enterable by its owner only. False (with the last error) when it could not be.
bool SetOwnerOnly(std::u16string_view path);
// True when nobody but the owner has any access (always false for a missing path).
bool IsOwnerOnly(std::u16string_view path);

}  // namespace plat
