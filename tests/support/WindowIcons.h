// The program's icon on a window: its big and small icon (WM_GETICON), each
// the image of its own size in the installed icon file.
#pragma once

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/draw/Icon.h"

namespace qntest {

inline ::testing::AssertionResult HasProgramIcons(plat::HWND hwnd) {
    std::string file;
    if (!plat::ReadFile(plat::JoinPath({plat::Utf8ToUtf16(QN_PROGRAM_DIR), u"res", u"icon_144.ico"}),
                        file))
        return ::testing::AssertionFailure() << "the program has no icon file";
    struct Kind {
        plat::WPARAM which;
        int size;
        const char* name;
    };
    for (const Kind& k : {Kind{plat::ICON_BIG, 32, "big"}, Kind{plat::ICON_SMALL, 16, "small"}}) {
        const auto icon = reinterpret_cast<plat::HICON>(plat::SendMessage(hwnd, plat::WM_GETICON, k.which, 0));
        const plat::Bitmap image = plat::GetIconImage(icon);
        if (image.IsNull()) return ::testing::AssertionFailure() << "no " << k.name << " icon";
        if (image.Width() != k.size || image.Height() != k.size ||
            image.ToArgb() != plat::DecodeIconImage(file, k.size, k.size).ToArgb())
            return ::testing::AssertionFailure()
                   << "the " << k.name << " icon is not the program's " << k.size << " x " << k.size;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qntest
