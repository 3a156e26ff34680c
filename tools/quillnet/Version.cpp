#include "tools/quillnet/Version.h"

#include <cstdio>
#include <string>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace quillnet {

int PrintVersion() {
    // Beside the executable, whatever --folder says: the version is the
    // program's, not the data folder's.
    const std::u16string path =
        plat::JoinPath(plat::FolderOf(plat::ExecutablePath()), u"version.txt");
    std::string bytes;
    if (!plat::ReadFile(path, bytes)) {
        std::fprintf(stderr, "quillnet: cannot read the version: %s is missing\n",
                     plat::Utf16ToUtf8(path).c_str());
        return 1;
    }
    // The first line, as much as the about box shows of it.
    bytes = bytes.substr(0, 255);
    bytes = bytes.substr(0, bytes.find_first_of("\r\n"));
    const std::u16string version = std::u16string(plat::Trim(plat::Utf8ToUtf16(bytes)));
    if (version.empty()) {
        std::fprintf(stderr, "quillnet: cannot read the version: %s holds none\n",
                     plat::Utf16ToUtf8(path).c_str());
        return 1;
    }
    std::printf("quillnet %s\n", plat::Utf16ToUtf8(version).c_str());
    return 0;
}

}  // namespace quillnet
