// The shell's "open" of a program file with parameters, as the updater and the
// crash reporter are started: the program starts on its own, nobody waits for
// it. One contract on both systems; the operating system's backend starts the
// program, unless a launcher has been put in its place (tests that must not
// start anything, or that keep a record of what was asked).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Handles.h"

namespace plat {

struct ShellRequest {
    HWND hwnd = nullptr;
    std::u16string verb, file, parameters, directory;
    int show = 0;
};

// Above 32 on success; 2 (kErrorFileNotFound, also the last error) when the
// file is missing, as the system answers. `parameters` is one command-line
// text, split by the system's rules; an empty `directory` keeps the caller's
// working folder.
intptr_t ShellExecute(HWND hwnd, std::u16string_view verb, std::u16string_view file,
                      std::u16string_view parameters, std::u16string_view directory, int show);

// What the operating system does for ShellExecute: starts the file as a
// process (on Linux when it exists and is executable).
intptr_t SystemShellExecute(const ShellRequest& request);

// The launcher seam: while set, ShellExecute hands every request to it instead
// of the system. Null (the default) restores the system's start.
using ShellLauncher = intptr_t (*)(const ShellRequest& request);
void SetShellLauncher(ShellLauncher launcher);

}  // namespace plat
