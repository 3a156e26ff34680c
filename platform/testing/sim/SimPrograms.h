// The simulated desktop's programs as tests and the desktop session set them
// up: its process table (SimProcessTable.h), version resources of files and
// registry values (the shell's record is TestDesktop.h's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/SimProcessTable.h"
#include "platform/window/TestDesktop.h"
#include "platform/window/sim/ProgramTables.h"

namespace plat {

// Simulated version resources. A file is named by its full path; a bare file
// name finds it only when it is on the search path (onSearchPath), as the
// system resolves bare names. `failAt` makes one step fail for tests
// (VersionFailure, platform/window/sim/ProgramTables.h).
void SetVersionResource(std::u16string_view file, FileVersion product, bool onSearchPath = true,
                        VersionFailure failAt = VersionFailure::None, FileVersion fileVersion = {});
void ClearVersionResources();

// The simulated registry's content (key names compare without regard to case).
void SetRegistryString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                       std::u16string_view value);
void ClearRegistry();


}  // namespace plat
