// Shell "open" of a program file with parameters, as ShellExecute does it for
// the updater and the crash reporter: the program starts on its own, nobody
// waits for it.
#pragma once

#include <string_view>

namespace plat {

// False (last error set) when the file is not a program that can be started.
// `parameters` is one command-line text, split by the system's rules; an
// empty `directory` keeps the caller's working folder.
bool ShellOpen(std::u16string_view file, std::u16string_view parameters,
               std::u16string_view directory);

}  // namespace plat
