#include "monitor/Account/AccountFolder.h"

#include "monitor/Files/Log.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileAccess.h"
#include "platform/Path.h"

namespace {

const char16_t kDatabaseName[] = u"Address.db";

// Windows opens these devices for a file name whose part before the first
// dot is one of them, with or without blanks before the dot.
bool IsDeviceName(std::u16string_view account) {
    std::u16string base(account.substr(0, account.find(u'.')));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    for (char16_t& c : base)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    static const char16_t* const kDevices[] = {u"CON",    u"PRN",     u"AUX",   u"NUL",
                                               u"CONIN$", u"CONOUT$", u"CLOCK$"};
    for (const char16_t* d : kDevices)
        if (base == d) return true;
    // COM0 to COM9 and LPT0 to LPT9, the superscript digits included.
    if (base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT"))) {
        const char16_t n = base[3];
        return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
    }
    return false;
}

}  // namespace

bool IsSafeAccountName(std::u16string_view account) {
    if (account.empty() || account.find(u"..") != std::u16string_view::npos) return false;
    for (char16_t c : account)
        if (c < 0x20 || c == 0x7F ||
            std::u16string_view(u"\\/<>:\"|?*&=%+#").find(c) != std::u16string_view::npos)
            return false;
    // Windows drops trailing dots and blanks from a folder name.
    if (account.back() == u'.' || account.back() == u' ') return false;
    return !IsDeviceName(account);
}

std::u16string AccountFolderPath(std::u16string_view account) {
    if (!IsSafeAccountName(account)) return std::u16string();
    std::u16string folder(account);
    for (char16_t& c : folder)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return plat::JoinPath({plat::ProgramFolder(), u"account", folder});
}

std::u16string AccountDbPath(std::u16string_view account) {
    const std::u16string folder = AccountFolderPath(account);
    return folder.empty() ? folder : plat::JoinPath(folder, kDatabaseName);
}

bool PrepareAccountFolder(std::u16string_view account) {
    const std::u16string folder = AccountFolderPath(account);
    if (folder.empty()) return false;
    // The account's book is its own from the folder's first moment; older
    // folders are tightened as they are used.
    if (plat::DirectoryExists(folder) || !plat::CreateOwnerOnlyDirectory(folder))
        plat::SetOwnerOnly(folder);
    const std::u16string database = plat::JoinPath(folder, kDatabaseName);
    const std::u16string templ = plat::JoinPath(plat::ProgramFolder(), kDatabaseName);
    if (!plat::FileExists(database) && plat::FileExists(templ))
        plat::CopyFile(templ, database, false);
    // A copy takes the template's access, which is everybody's.
    if (plat::FileExists(database)) plat::SetOwnerOnly(database);
    return plat::DirectoryExists(folder);
}

bool DeleteAccountFolder(std::u16string_view account) {
    const std::u16string folder = AccountFolderPath(account);
    if (folder.empty()) {
        WRITE_LOGF(u"DelDirFile refused, no folder name: %s\r\n", account);
        return false;
    }
    plat::SetLastError(0);
    bool deleted = plat::DeleteTree(folder);
    WRITE_LOGF(u"strPath:%s,DelDirFile:%d\r\n", folder, plat::GetLastError());
    return deleted;
}
