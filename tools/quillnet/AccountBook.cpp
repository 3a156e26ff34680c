/*
 * Resolves an account name given on the command line to its address book file, and reports on
 * stderr why it cannot. The name in each message goes through ShowHiddenCharacters, so invisible
 * characters in it can be seen.
 */
#include "tools/quillnet/AccountBook.h"

#include <cstdio>

#include "monitor/Account/AccountFolder.h"
#include "monitor/Text/VisibleText.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "tools/quillnet/Command.h"

namespace quillnet {

bool FindAccountBook(const std::string& account, std::u16string& path) {
    const std::u16string wide = Wide(account);
    const std::string shown = plat::Utf16ToUtf8(ShowHiddenCharacters(wide));
    // The path is written before the checks, so when the file is missing it still holds the
    // computed path even though false is returned.
    path = AccountDbPath(wide);
    // An empty path means the name cannot form an account folder.
    if (path.empty()) {
        std::fprintf(stderr, "quillnet: %s is not an account name (it cannot name a folder)\n",
                     shown.c_str());
        return false;
    }
    if (!plat::FileExists(path)) {
        std::fprintf(stderr, "quillnet: %s has no address book here (sign in first)\n",
                     shown.c_str());
        return false;
    }
    return true;
}

}  // namespace quillnet
