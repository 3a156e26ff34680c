// Owner-only files and folders, read back from the file system: the mode bits
// on Linux, the security descriptor on Windows (Wine stores descriptors even
// though it does not enforce them).
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#ifdef _WIN32
// clang-format off
// The system's headers after the layer's: its macros (CreateDirectory, ...)
// would rename the layer's functions.
#include "platform/win/WinApi.h"
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <set>
#else
#include <sys/stat.h>
#endif

#include "platform/Error.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

#ifdef _WIN32
// The SIDs (as text) of the entries that allow something, and whether the
// list is protected from the folder above.
struct Acl {
    std::set<std::string> allowed;
    size_t entries = 0;
    bool isProtected = false;
};

Acl ReadAcl(const std::u16string& path) {
    Acl result;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(::GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(path.c_str()),
                                      SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      &acl, nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    if (!descriptor) return result;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    result.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(acl, i, &ace)) continue;
        ++result.entries;
        if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        char* text = nullptr;
        if (::ConvertSidToStringSidA(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &text)) {
            result.allowed.insert(text);
            ::LocalFree(text);
        }
    }
    ::LocalFree(descriptor);
    return result;
}

std::string ProcessUserSid() {
    HANDLE token = nullptr;
    std::string sid;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    BYTE buffer[256];
    DWORD size = sizeof(buffer);
    char* text = nullptr;
    if (::GetTokenInformation(token, TokenUser, buffer, size, &size) &&
        ::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
        sid = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}

// Entries for the user, SYSTEM and the administrators, nobody else. Wine 8
// keeps no list of its own: it reads back the one it derives from the Unix
// mode it made of the list (the user and SYSTEM for 0700), so the test holds
// the entries to those three rather than to all of them.
void ExpectOwnersOnly(const std::u16string& path) {
    SCOPED_TRACE(plat::Utf16ToUtf8(path));
    const Acl acl = ReadAcl(path);
    const std::string user = ProcessUserSid();
    const std::set<std::string> owners = {user, "S-1-5-18", "S-1-5-32-544"};
    EXPECT_EQ(acl.allowed.count(user), 1u);
    for (const std::string& sid : acl.allowed) EXPECT_EQ(owners.count(sid), 1u) << sid;
}
#else
void ExpectOwnersOnly(const std::u16string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(plat::Utf16ToUtf8(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << plat::Utf16ToUtf8(path);
}
#endif

TEST(FileAccess, AFolderMadeOwnerOnlyIsSoFromTheStart) {
    qntest::TempDir dir;
    const std::u16string folder = dir.Join(u"wang@quillnet.test");
    ASSERT_TRUE(plat::CreateOwnerOnlyDirectory(folder));
    EXPECT_TRUE(plat::IsOwnerOnly(folder));
    ExpectOwnersOnly(folder);
    // Made once: a second time fails and says why.
    EXPECT_FALSE(plat::CreateOwnerOnlyDirectory(folder));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
    EXPECT_FALSE(plat::CreateOwnerOnlyDirectory(dir.Join(u"missing/below")));
}

TEST(FileAccess, AFolderAndAFileFromBeforeAreMadeOwnerOnly) {
    qntest::TempDir dir;
    const std::u16string folder = dir.Join(u"old");
    ASSERT_TRUE(plat::CreateDirectory(folder));
    const std::u16string book = plat::JoinPath(folder, u"Address.db");
    ASSERT_TRUE(plat::WriteFile(book, "book"));
#ifndef _WIN32
    ASSERT_EQ(::chmod(plat::Utf16ToUtf8(folder).c_str(), 0755), 0);
    ASSERT_EQ(::chmod(plat::Utf16ToUtf8(book).c_str(), 0644), 0);
#endif
    for (const std::u16string& path : {folder, book}) {
        EXPECT_FALSE(plat::IsOwnerOnly(path));
        ASSERT_TRUE(plat::SetOwnerOnly(path));
        EXPECT_TRUE(plat::IsOwnerOnly(path));
        ExpectOwnersOnly(path);
    }
    EXPECT_FALSE(plat::IsOwnerOnly(dir.Join(u"missing")));
}

}  // namespace
