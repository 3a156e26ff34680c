#include "platform/UserStateFolder.h"

#include <cstdlib>

#include "platform/File.h"
#include "platform/FileAccess.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace plat {

namespace {

std::u16string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? Utf8ToUtf16(value) : std::u16string();
}

// Makes the folders above, as the XDG rules ask (0700 for what is made).
bool MakeFolders(const std::u16string& path) {
    if (DirectoryExists(path)) return true;
    const std::u16string parent(FolderOf(path));
    if (parent.empty() || parent == path || !MakeFolders(parent)) return false;
    return CreateOwnerOnlyDirectory(path) || DirectoryExists(path);
}

}  // namespace

std::u16string UserStateFolder() {
    std::u16string base = Variable("XDG_STATE_HOME");
    // A relative value is to be ignored.
    if (base.empty() || base[0] != u'/') {
        const std::u16string home = Variable("HOME");
        if (home.empty() || home[0] != u'/') return std::u16string();
        base = JoinPath({home, u".local", u"state"});
    }
    const std::u16string folder = JoinPath(base, u"quillnet");
    return MakeFolders(folder) ? folder : std::u16string();
}

}  // namespace plat
