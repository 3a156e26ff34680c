// What the fuzz targets share: a program folder of their own in a temporary
// folder, made once per run, with the shipped templates beside it, and a
// check that stops the run.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace qnfuzz {

// A failed check is a finding: libFuzzer keeps the input that caused it.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// The run's program folder, with the named templates of the build's program
// folder copied into it (by the first call). Removed at exit; left behind
// only when the run crashed.
inline const std::u16string& ProgramFolderWith(
    std::initializer_list<std::u16string_view> templates) {
    struct Folder {
        std::u16string path;
        ~Folder() { plat::DeleteTree(path); }
    };
    static const Folder folder{[&] {
        std::u16string made = plat::MakeTempFolder(u"qnfuzz-");
        Check(!made.empty());
        for (std::u16string_view name : templates)
            Check(plat::CopyFile(plat::JoinPath(plat::Utf8ToUtf16(QN_PROGRAM_DIR), name),
                                 plat::JoinPath(made, name), false));
        plat::SetProgramFolder(made);
        return made;
    }()};
    return folder.path;
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace qnfuzz
