// Where tests put the pictures a person looks at: the build's screenshots
// folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace qntest {

inline std::u16string ScreenshotFile(std::u16string_view name) {
    std::u16string dir = plat::JoinPath(plat::Utf8ToUtf16(QN_BINARY_DIR), u"screenshots");
    plat::CreateDirectories(dir);
    return plat::JoinPath(dir, name);
}

}  // namespace qntest
