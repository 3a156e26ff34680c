/*
 * Fills the simulated version-resource and registry tables that ProgramTables shares. Each change
 * is made under the tables' lock.
 */
#include "platform/testing/sim/SimPrograms.h"

#include "platform/Text.h"

namespace plat {

namespace {

uint32_t Ms(FileVersion v) { return (uint32_t(v.major) << 16) | v.minor; }
uint32_t Ls(FileVersion v) { return (uint32_t(v.build) << 16) | v.revision; }

}  // namespace

void SetVersionResource(std::u16string_view file, FileVersion product, bool onSearchPath,
                        VersionFailure failAt, FileVersion fileVersion) {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    // An entry whose path matches without regard to case is replaced, so each file has at most one
    // entry.
    std::erase_if(t.versions, [&](const SimVersionEntry& v) { return EqualsNoCase(v.path, file); });
    SimVersionEntry e;
    e.path = file;
    e.onSearchPath = onSearchPath;
    e.failAt = failAt;
    e.info.dwProductVersionMS = Ms(product);
    e.info.dwProductVersionLS = Ls(product);
    e.info.dwFileVersionMS = Ms(fileVersion);
    e.info.dwFileVersionLS = Ls(fileVersion);
    t.versions.push_back(e);
}

void ClearVersionResources() {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    t.versions.clear();
}

void SetRegistryString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                       std::u16string_view value) {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    // Key paths and value names are stored upper-cased so that lookups ignore case. The root is
    // compared by its handle value.
    std::u16string path = ToUpper(subKey);
    for (auto& k : t.registry)
        if (k.root == reinterpret_cast<uintptr_t>(root) && k.path == path) {
            // For a key that already exists, the value is added or overwritten.
            k.values[ToUpper(valueName)] = value;
            return;
        }
    SimRegKey k;
    k.root = reinterpret_cast<uintptr_t>(root);
    k.path = path;
    k.values[ToUpper(valueName)] = value;
    t.registry.push_back(std::move(k));
}

void ClearRegistry() {
    SimProgramTables& t = ProgramTables();
    std::lock_guard<std::mutex> l(t.lock);
    t.registry.clear();
    // Open keys are dropped as well as the keys themselves.
    t.openKeys.clear();
}

}  // namespace plat
