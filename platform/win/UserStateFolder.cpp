#include "platform/UserStateFolder.h"

#include "platform/File.h"
#include "platform/FileAccess.h"
#include "platform/Path.h"

// clang-format off
#include "platform/win/WinString.h"
#include <shlobj.h>
// clang-format on

namespace plat {

namespace {

// The per-user, non-roaming folder: the environment names it for every
// user's process (and lets a test name another); the shell knows it too.
std::u16string LocalAppData() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) return win::Narrow16(buffer);
    if (::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) ==
        S_OK)
        return win::Narrow16(buffer);
    return std::u16string();
}

}  // namespace

std::u16string UserStateFolder() {
    const std::u16string base = LocalAppData();
    if (base.empty() || !DirectoryExists(base)) return std::u16string();
    const std::u16string folder = JoinPath(base, u"Quillnet");
    if (!DirectoryExists(folder)) CreateOwnerOnlyDirectory(folder);
    return DirectoryExists(folder) ? folder : std::u16string();
}

}  // namespace plat
