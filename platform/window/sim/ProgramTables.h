// The simulated desktop's tables of other programs: version resources of
// files and registry values. The backend answers from them; the testing
// library's setters (platform/testing/sim/SimPrograms.h) fill them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/Programs.h"

namespace plat {

// Which step of reading a version resource fails, for tests.
enum class VersionFailure { None, Size, Read, Query };

struct SimVersionEntry {
    std::u16string path;
    bool onSearchPath = true;
    VersionFailure failAt = VersionFailure::None;
    VS_FIXEDFILEINFO info;
};

struct SimRegKey {
    uintptr_t root;
    std::u16string path;                              // upper-cased
    std::map<std::u16string, std::u16string> values;  // upper-cased name -> value
};

struct SimProgramTables {
    std::mutex lock;
    std::vector<SimVersionEntry> versions;
    std::vector<SimRegKey> registry;
    std::map<uintptr_t, size_t> openKeys;  // handle -> index into registry
    uintptr_t nextKey = 0x1000;
};
SimProgramTables& ProgramTables();

}  // namespace plat
