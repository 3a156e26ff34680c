#include "platform/DataProtection.h"

#include <cerrno>

#include "platform/Error.h"

// Linux has no per-user sealing in the system; the files holding secrets are
// kept for their owner alone instead.
namespace plat {

bool UserDataProtectionAvailable() { return false; }

bool ProtectForUser(std::string_view, std::string_view, std::string&) {
    SetLastError(ENOSYS);
    return false;
}

bool UnprotectForUser(std::string_view, std::string_view, std::string&) {
    SetLastError(ENOSYS);
    return false;
}

}  // namespace plat
