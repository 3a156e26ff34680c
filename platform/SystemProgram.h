// Where the system's own programs are, found without the current folder.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The full path of one of the system's own programs (`name` without ".exe"),
// never looked for in the current folder, where anybody may have put a program
// of that name: on Windows in the system folder, elsewhere in the absolute
// folders of the search path (then the usual ones), looked up once per name
// and process. Empty when there is none.
std::u16string SystemProgramPath(std::u16string_view name);

}  // namespace plat
