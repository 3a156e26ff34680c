// Other programs as the simulated desktop describes them: version resources
// of files and registry values, from its tables.
#include <cstring>

#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/window/sim/DesktopState.h"
#include "platform/window/sim/ProgramTables.h"

namespace plat {

// Allocated once and never freed, so it outlives the other static objects.
SimProgramTables& ProgramTables() {
    static auto* tables = new SimProgramTables;
    return *tables;
}

// --- Version resources -----------------------------------------------------------------

namespace {

// A name with no folder part; such names search the table the way a search path would.
bool IsBareName(std::u16string_view file) { return FolderOf(file).empty(); }

// Caller holds the tables lock. A bare name matches the file-name part of an entry on the search
// path; any other name matches the whole path. Both compare without case, and the first entry in
// table order wins.
const SimVersionEntry* FindVersion(std::u16string_view file) {
    bool bare = IsBareName(file);
    for (const auto& v : ProgramTables().versions) {
        if (bare) {
            if (v.onSearchPath && EqualsNoCase(FileNameOf(v.path), file)) return &v;
        } else if (EqualsNoCase(v.path, file)) {
            return &v;
        }
    }
    return nullptr;
}

// The block: a tag, then the fixed information, then whether querying fails.
constexpr uint32_t kBlockTag = 0xFEEF04BD;  // the signature of the system's fixed file info
// The layout is a 4-byte tag, a copy of the fixed information, then one flag byte that is set when
// querying must fail.
constexpr size_t kBlockSize = 4 + sizeof(VS_FIXEDFILEINFO) + 1;

}  // namespace

uint32_t GetFileVersionInfoSize(std::u16string_view file) {
    std::lock_guard<std::mutex> l(ProgramTables().lock);
    const SimVersionEntry* v = FindVersion(file);
    if (!v || v->failAt == VersionFailure::Size) {
        SetLastError(1813);  // the system's "resource type not found"
        return 0;
    }
    // Every entry that is found reports the same fixed block size.
    return uint32_t(kBlockSize);
}

bool GetFileVersionInfo(std::u16string_view file, std::vector<uint8_t>& block) {
    std::lock_guard<std::mutex> l(ProgramTables().lock);
    const SimVersionEntry* v = FindVersion(file);
    if (!v || v->failAt == VersionFailure::Read) {
        SetLastError(1813);
        return false;
    }
    block.assign(kBlockSize, 0);
    std::memcpy(block.data(), &kBlockTag, 4);
    std::memcpy(block.data() + 4, &v->info, sizeof(VS_FIXEDFILEINFO));
    // Records a Query failure in the block itself, so that VerQueryValue fails later.
    block[kBlockSize - 1] = v->failAt == VersionFailure::Query ? 1 : 0;
    return true;
}

bool VerQueryValue(const std::vector<uint8_t>& block, std::u16string_view subBlock,
                   VS_FIXEDFILEINFO& info) {
    uint32_t tag = 0;
    // Accepts only the root sub-block, and only a block of exactly the expected size.
    if (block.size() != kBlockSize || subBlock != u"\\") return false;
    std::memcpy(&tag, block.data(), 4);
    if (tag != kBlockTag || block[kBlockSize - 1]) return false;
    std::memcpy(&info, block.data() + 4, sizeof(VS_FIXEDFILEINFO));
    return true;
}

// --- Registry --------------------------------------------------------------------------

long RegOpenKeyEx(HKEY root, std::u16string_view subKey, uint32_t, uint32_t, HKEY& result) {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    // Paths are compared upper-cased, matching the stored keys. Each successful open hands out a
    // new handle from a counter that starts at 0x1000, and the handle maps to the key's index.
    std::u16string path = ToUpper(subKey);
    for (size_t i = 0; i < t.registry.size(); ++i)
        if (t.registry[i].root == reinterpret_cast<uintptr_t>(root) && t.registry[i].path == path) {
            uintptr_t h = t.nextKey++;
            t.openKeys[h] = i;
            result = reinterpret_cast<HKEY>(h);
            return ERROR_SUCCESS;
        }
    result = nullptr;
    return ERROR_FILE_NOT_FOUND;
}

long RegQueryStringValue(HKEY key, std::u16string_view valueName, std::u16string& value,
                         uint32_t maxBytes) {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    auto it = t.openKeys.find(reinterpret_cast<uintptr_t>(key));
    // A handle that is unknown, or whose index went stale, returns 6.
    if (it == t.openKeys.end() || it->second >= t.registry.size()) return 6;  // invalid handle
    const auto& values = t.registry[it->second].values;
    auto v = values.find(ToUpper(valueName));
    if (v == values.end()) return ERROR_FILE_NOT_FOUND;
    // The size in bytes counts the UTF-16 units plus a terminator, at 2 bytes each. "abc" needs 8,
    // so a limit of 7 returns ERROR_MORE_DATA and leaves `value` unchanged.
    if ((v->second.size() + 1) * 2 > maxBytes) return ERROR_MORE_DATA;
    value = v->second;
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    // Closing a handle that is unknown or already closed returns 6.
    return t.openKeys.erase(reinterpret_cast<uintptr_t>(key)) ? long(ERROR_SUCCESS) : 6L;
}

// The handle counter is not reset, so handles keep rising across clears.
void ClearSimResources() {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    t.versions.clear();
    t.registry.clear();
    t.openKeys.clear();
}

}  // namespace plat
