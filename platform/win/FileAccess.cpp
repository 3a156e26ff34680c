/*
 * Gives files and folders an access list that admits only the process's user, the local system and
 * the administrators, and checks whether a path already has one. OwnerTrustees gathers the three
 * SIDs anew on each call. OwnerOnlyAcl builds a list from them, which the caller must release with
 * LocalFree. SetOwnerOnly applies that list to an existing path, while CreateOwnerOnlyDirectory
 * makes a folder with it from the start. IsOwnerOnly reads a path's list back and compares it
 * against the same three.
 */
#include "platform/FileAccess.h"

#include <aclapi.h>

#include <array>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/win/WinString.h"

namespace plat {

namespace {

// The user the process runs as; an empty buffer when it cannot be asked.
std::vector<BYTE> ProcessUser() {
    // The first GetTokenInformation call only asks for the size, so its expected failure is
    // ignored; the second fills in the TOKEN_USER whose SID the buffer then holds.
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

// Precondition: user is not empty, that is, ProcessUser succeeded.
PSID SidOf(std::vector<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

// The user, the system and the administrators: those who reach a file whose
// mode is 0600 on Linux (the system and root there).
struct OwnerTrustees {
    std::vector<BYTE> user = ProcessUser();
    // Each buffer has the largest SID size, so CreateWellKnownSid never runs short.
    std::array<BYTE, SECURITY_MAX_SID_SIZE> system{}, administrators{};
    // ok is false if any of the three SIDs could not be had, and callers check it before using
    // Sids.
    bool ok = false;

    OwnerTrustees() {
        DWORD size = DWORD(system.size());
        ok =
            !user.empty() && ::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &size);
        size = DWORD(administrators.size());
        ok = ok && ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators.data(),
                                        &size);
    }
    std::array<PSID, 3> Sids() { return {SidOf(user), system.data(), administrators.data()}; }
};

// A protected list (nothing inherited from the folder above) with full
// access for the three; a folder passes it on to what is made in it.
PACL OwnerOnlyAcl(OwnerTrustees& trustees) {
    std::array<EXPLICIT_ACCESSW, 3> access{};
    const std::array<PSID, 3> sids = trustees.Sids();
    for (size_t i = 0; i < access.size(); ++i) {
        access[i].grfAccessPermissions = GENERIC_ALL;
        access[i].grfAccessMode = SET_ACCESS;
        access[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        access[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        // Only the first entry, the process's user, is a user; the other two are groups.
        access[i].Trustee.TrusteeType = i == 0 ? TRUSTEE_IS_USER : TRUSTEE_IS_WELL_KNOWN_GROUP;
        access[i].Trustee.ptstrName = reinterpret_cast<LPWSTR>(sids[i]);
    }
    PACL acl = nullptr;
    // SetEntriesInAclW returns its error code instead of setting the thread's, so the code is
    // stored by hand.
    const DWORD rc = ::SetEntriesInAclW(DWORD(access.size()), access.data(), nullptr, &acl);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return nullptr;
    }
    return acl;
}

}  // namespace

bool SetOwnerOnly(std::u16string_view path) {
    OwnerTrustees trustees;
    if (!trustees.ok) return win::FailWithSystemError();
    PACL acl = OwnerOnlyAcl(trustees);
    if (!acl) return false;
    std::wstring wide = win::Wide(path);
    const DWORD rc =
        ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    return rc == ERROR_SUCCESS || win::FailWith(rc);
}

bool CreateOwnerOnlyDirectory(std::u16string_view path) {
    OwnerTrustees trustees;
    if (!trustees.ok) return win::FailWithSystemError();
    PACL acl = OwnerOnlyAcl(trustees);
    if (!acl) return false;
    // The descriptor points at acl, so the list is freed only after CreateDirectoryW has used it;
    // SE_DACL_PROTECTED keeps the parent folder's inheritable entries out of the new folder.
    SECURITY_DESCRIPTOR descriptor;
    bool made = ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                ::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    if (made) {
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
        made = ::CreateDirectoryW(win::Wide(path).c_str(), &attributes) != FALSE;
    }
    if (!made) SetLastError(::GetLastError());
    ::LocalFree(acl);
    return made;
}

bool IsOwnerOnly(std::u16string_view path) {
    OwnerTrustees trustees;
    if (!trustees.ok) return false;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(win::Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // No list at all lets everybody in; every allowing entry must be one of
    // the three, and the user's must be there.
    const std::array<PSID, 3> sids = trustees.Sids();
    // For example, a list that allows the user and Everyone fails at Everyone, and a list that
    // allows only the system and the administrators ends with userFound false.
    bool ownerOnly = acl != nullptr, userFound = false;
    for (DWORD i = 0; ownerOnly && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(acl, i, &ace)) {
            ownerOnly = false;
            break;
        }
        auto* header = static_cast<ACE_HEADER*>(ace);
        // Deny entries and any other non-allowing entries are skipped, since only what grants
        // access matters here.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        bool known = false;
        for (PSID own : sids) known = known || ::EqualSid(sid, own);
        userFound = userFound || ::EqualSid(sid, sids[0]);
        ownerOnly = known;
    }
    ::LocalFree(descriptor);
    return ownerOnly && userFound;
}

}  // namespace plat
