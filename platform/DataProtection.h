// Secrets sealed for the user the process runs as (CryptProtectData in the
// user's scope): only that user, on this machine, opens them again. Where the
// system has no such facility, sealing is not available and the caller keeps
// the secret by other means (a file only its owner reads).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// True where ProtectForUser can seal.
bool UserDataProtectionAvailable();
// Seals `plain` for the current user; `entropy` must be given again to open it.
// False (with the last error) when the system refused.
bool ProtectForUser(std::string_view plain, std::string_view entropy, std::string& sealed);
// Opens what ProtectForUser sealed. False (with the last error) for data sealed
// by another user or on another machine, with other entropy, or damaged.
bool UnprotectForUser(std::string_view sealed, std::string_view entropy, std::string& plain);

}  // namespace plat
