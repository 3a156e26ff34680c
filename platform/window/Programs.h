// What the system tells about other programs: version resources of their
// files and the registry keys the monitor reads. The window system's backend
// answers these: the simulated desktop on Linux (its setters are for tests and
// the desktop session, platform/testing/SimPrograms.h), the system on Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handles.h"

namespace plat {

// --- Version resources ---------------------------------------------------------------

struct VS_FIXEDFILEINFO {
    uint32_t dwFileVersionMS = 0, dwFileVersionLS = 0;
    uint32_t dwProductVersionMS = 0, dwProductVersionLS = 0;
};
struct FileVersion {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
};

// Shaped like the system's functions: the size of the version block (0 when
// the file has none), the block itself, and its root value ("\\").
uint32_t GetFileVersionInfoSize(std::u16string_view file);
bool GetFileVersionInfo(std::u16string_view file, std::vector<uint8_t>& block);
bool VerQueryValue(const std::vector<uint8_t>& block, std::u16string_view subBlock,
                   VS_FIXEDFILEINFO& info);


// --- Registry --------------------------------------------------------------------------

struct HKEY__;
using HKEY = HKEY__*;
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002));
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_MORE_DATA = 234;

long RegOpenKeyEx(HKEY root, std::u16string_view subKey, uint32_t options, uint32_t access,
                  HKEY& result);
// A string value of at most `maxBytes` bytes (UTF-16, with its terminator);
// ERROR_MORE_DATA when it is longer.
long RegQueryStringValue(HKEY key, std::u16string_view valueName, std::u16string& value,
                         uint32_t maxBytes);
long RegCloseKey(HKEY key);

}  // namespace plat
