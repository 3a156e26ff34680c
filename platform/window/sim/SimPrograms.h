// The simulated desktop's programs as tests and the desktop session set them
// up: its process table with the monitor's own process in it, version
// resources of files, registry values, and a record of the shell's "open".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Programs.h"
#include "platform/window/sim/SimProcessTable.h"

namespace plat {

// The simulated desktop's processes: installs a SimProcessTable as the process
// source for its lifetime, with the monitor's own process (this process's id)
// in it.
class SimDesktopProcesses {
public:
    explicit SimDesktopProcesses(std::u16string_view ownName = u"QuillnetM-PluginMonitor.exe",
                                 uint32_t sessionId = 1, std::u16string_view user = u"user");
    ~SimDesktopProcesses();
    SimDesktopProcesses(const SimDesktopProcesses&) = delete;
    SimDesktopProcesses& operator=(const SimDesktopProcesses&) = delete;

    SimProcessTable& Table() { return m_table; }
    uint32_t OwnPid() const { return m_ownPid; }
    // Another program's process; returns its id.
    uint32_t Add(std::u16string_view exeName, uint32_t sessionId = 1,
                 std::u16string_view user = u"user");

private:
    SimProcessTable m_table;
    uint32_t m_ownPid = 0;
};

// Simulated version resources. A file is named by its full path; a bare file
// name finds it only when it is on the search path (onSearchPath), as the
// system resolves bare names. `failAt` makes one step fail for tests.
enum class VersionFailure { None, Size, Read, Query };
void SetVersionResource(std::u16string_view file, FileVersion product, bool onSearchPath = true,
                        VersionFailure failAt = VersionFailure::None, FileVersion fileVersion = {});
void ClearVersionResources();

// The simulated registry's content (key names compare without regard to case).
void SetRegistryString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                       std::u16string_view value);
void ClearRegistry();

// The shell "open" requests so far (ShellExecute), in order.
struct ShellLaunch {
    std::u16string verb, file, parameters, directory;
    int show = 0;
    bool started = false;  // a real process was started
};
std::vector<ShellLaunch> ShellLaunches();
void ClearShellLaunches();
// Tests that must not start anything turn real starting off (on by default).
void SetShellStartsPrograms(bool on);

}  // namespace plat
