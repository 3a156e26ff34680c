#include "platform/FileAccess.h"

#include <aclapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Error.h"

namespace plat {

namespace {

std::wstring WidePath(std::u16string_view path) {
    return std::wstring(reinterpret_cast<const wchar_t*>(path.data()), path.size());
}

// The user the process runs as; an empty buffer when it cannot be asked.
std::vector<BYTE> ProcessUser() {
    std::vector<BYTE> buffer;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return buffer;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

PSID SidOf(std::vector<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

}  // namespace

// One entry for the user, nothing inherited from the folder above: the
// counterpart of mode 0600 / 0700.
bool SetOwnerOnly(std::u16string_view path) {
    std::vector<BYTE> user = ProcessUser();
    if (user.empty()) {
        SetLastError(::GetLastError());
        return false;
    }
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(SidOf(user));
    PACL acl = nullptr;
    DWORD rc = ::SetEntriesInAclW(1, &access, nullptr, &acl);
    if (rc == ERROR_SUCCESS) {
        std::wstring wide = WidePath(path);
        rc =
            ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr);
        ::LocalFree(acl);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return false;
    }
    return true;
}

bool IsOwnerOnly(std::u16string_view path) {
    std::vector<BYTE> user = ProcessUser();
    if (user.empty()) return false;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = WidePath(path);
    if (::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // No list at all lets everybody in; every allowing entry must be the user's.
    bool ownerOnly = acl != nullptr;
    for (DWORD i = 0; ownerOnly && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(acl, i, &ace)) {
            ownerOnly = false;
            break;
        }
        auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        ownerOnly = ::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), SidOf(user)) != FALSE;
    }
    ::LocalFree(descriptor);
    return ownerOnly;
}

}  // namespace plat
