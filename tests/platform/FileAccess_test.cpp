// Owner-only files and folders, read back from the file system: the mode bits
// on Linux, the security descriptor on Windows (Wine stores descriptors even
// though it does not enforce them).
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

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

// The user, SYSTEM and the administrators, nobody else, nothing inherited.
void ExpectOwnersOnly(const std::u16string& path) {
    SCOPED_TRACE(plat::Utf16ToUtf8(path));
    const Acl acl = ReadAcl(path);
    const std::set<std::string> owners = {ProcessUserSid(), "S-1-5-18", "S-1-5-32-544"};
    EXPECT_EQ(acl.allowed, owners);
    EXPECT_EQ(acl.entries, owners.size());
    EXPECT_TRUE(acl.isProtected);
}
#else
void ExpectOwnersOnly(const std::u16string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(plat::Utf16ToUtf8(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << plat::Utf16ToUtf8(path);
}
#endif

TEST(FileAccess, AFolderMadeOwnerOnlyIsSoFromTheStartAndPassesItOn) {
    qntest::TempDir dir;
    const std::u16string folder = dir.Join(u"wang@quillnet.test");
    ASSERT_TRUE(plat::CreateOwnerOnlyDirectory(folder));
    EXPECT_TRUE(plat::IsOwnerOnly(folder));
    ExpectOwnersOnly(folder);
    // Made once: a second time fails and says why.
    EXPECT_FALSE(plat::CreateOwnerOnlyDirectory(folder));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
    EXPECT_FALSE(plat::CreateOwnerOnlyDirectory(dir.Join(u"missing/below")));
    // What is made in it, and then set owner-only, holds the same entries.
    const std::u16string book = plat::JoinPath(folder, u"Address.db");
    ASSERT_TRUE(plat::WriteFile(book, "book"));
    ASSERT_TRUE(plat::SetOwnerOnly(book));
    EXPECT_TRUE(plat::IsOwnerOnly(book));
    ExpectOwnersOnly(book);
}

TEST(FileAccess, AnOrdinaryFolderIsNotOwnerOnlyUntilItIsSet) {
    qntest::TempDir dir;
    const std::u16string folder = dir.Join(u"old");
    ASSERT_TRUE(plat::CreateDirectory(folder));
#ifndef _WIN32
    ASSERT_EQ(::chmod(plat::Utf16ToUtf8(folder).c_str(), 0755), 0);
#endif
    EXPECT_FALSE(plat::IsOwnerOnly(folder));
    ASSERT_TRUE(plat::SetOwnerOnly(folder));
    EXPECT_TRUE(plat::IsOwnerOnly(folder));
    ExpectOwnersOnly(folder);
    EXPECT_FALSE(plat::IsOwnerOnly(dir.Join(u"missing")));
}

}  // namespace
