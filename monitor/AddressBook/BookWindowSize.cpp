/*
 * Reads and writes the address book size as keys cx and cy of section winsize. Reading tries the
 * user's file first and then the program folder's, and the first file holding either key decides
 * the result.
 */
#include "monitor/AddressBook/BookWindowSize.h"

#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/UserStateFolder.h"

namespace {

const char16_t kSysconfig[] = u"sysconfig.ini";
const char16_t kSection[] = u"winsize";

std::u16string ProgramFolderSysconfig() {
    return plat::JoinPath(plat::ProgramFolder(), kSysconfig);
}

// -1 when the file holds no size.
int Saved(std::u16string_view key, const std::u16string& path) {
    // A stored negative value reads the same as a missing key.
    return plat::GetPrivateProfileInt(kSection, key, -1, path);
}

}  // namespace

std::u16string BookWindowSizePath() {
    const std::u16string folder = plat::UserStateFolder();
    return folder.empty() ? ProgramFolderSysconfig() : plat::JoinPath(folder, kSysconfig);
}

BookWindowSize ReadBookWindowSize(int defaultCx, int defaultCy) {
    const std::u16string own = BookWindowSizePath();
    for (const std::u16string& path : {own, ProgramFolderSysconfig()}) {
        const int cx = Saved(u"cx", path), cy = Saved(u"cy", path);
        // A file with cx 1100 but no cy gives {1100, defaultCy}, and the program folder's file is
        // then not read.
        if (cx >= 0 || cy >= 0) return {cx >= 0 ? cx : defaultCx, cy >= 0 ? cy : defaultCy};
    }
    return {defaultCx, defaultCy};
}

bool SaveBookWindowSize(int cx, int cy) {
    const std::u16string path = BookWindowSizePath();
    // cy is written only after cx succeeded.
    return plat::WritePrivateProfileString(kSection, u"cx", plat::Format(u"%d", cx), path) &&
           plat::WritePrivateProfileString(kSection, u"cy", plat::Format(u"%d", cy), path);
}
