#include "platform/DataProtection.h"

// clang-format off
// wincrypt.h needs the system's headers first; the build leaves it out of them.
#include "platform/win/WinString.h"
#include <wincrypt.h>
// clang-format on

namespace plat {

namespace {

DATA_BLOB Blob(std::string_view bytes) {
    return DATA_BLOB{DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Takes the system's output and frees it.
void TakeBlob(DATA_BLOB& out, std::string& into) {
    into.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
}

}  // namespace

bool UserDataProtectionAvailable() { return true; }

bool ProtectForUser(std::string_view plain, std::string_view entropy, std::string& sealed) {
    DATA_BLOB in = Blob(plain), extra = Blob(entropy), out{};
    // No prompt ever: the monitor runs unattended in the user's session.
    if (!::CryptProtectData(&in, L"", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return win::FailWithSystemError();
    TakeBlob(out, sealed);
    return true;
}

bool UnprotectForUser(std::string_view sealed, std::string_view entropy, std::string& plain) {
    DATA_BLOB in = Blob(sealed), extra = Blob(entropy), out{};
    if (!::CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out))
        return win::FailWithSystemError();
    TakeBlob(out, plain);
    return true;
}

}  // namespace plat
