// libFuzzer target for the skin packs' reader: an index and a data file of any
// bytes. Each member the index names is read when, and only when, the index
// gives it a length and a start within the data file, and it is then exactly
// those bytes of it. The first two bytes give the index's length; the rest of
// the input after the index is the data file.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzFolder.h"
#include "monitor/Skin/SkinPack.h"
#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qnfuzz::Check;
    if (size < 2) return 0;
    static const std::u16string folder = qnfuzz::ProgramFolderWith({});
    static const std::u16string index = plat::JoinPath(folder, u"pluginindex.ini");
    static const std::u16string pack = plat::JoinPath(folder, u"plugindata");
    const std::string_view rest = qnfuzz::Bytes(data + 2, size - 2);
    const size_t indexLength = std::min<size_t>((data[0] << 8 | data[1]), rest.size());
    const std::string_view packBytes = rest.substr(indexLength);
    Check(plat::WriteFile(index, rest.substr(0, indexLength)));
    Check(plat::WriteFile(pack, packBytes));

    for (const std::u16string& name : plat::GetPrivateProfileSectionNames(index)) {
        int start = -1, length = -1;
        const bool listed = FindPackMember(name, index, start, length);
        Check(listed == (length > 0 && start >= 0));
        std::string bytes;
        const bool read = ReadPackMember(name, index, pack, bytes);
        const bool within = listed && int64_t(start) + length <= int64_t(packBytes.size());
        Check(read == within);
        if (read)
            Check(bytes == packBytes.substr(size_t(start), size_t(length)));
        else
            Check(bytes.empty());
    }
    return 0;
}
