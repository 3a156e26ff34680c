// The program's arguments as the system passed them, in UTF-16: main's are
// in the ANSI code page, which loses what it cannot show.
#pragma once

#include <string>
#include <vector>

namespace standin {

std::vector<std::u16string> WideArguments();

}  // namespace standin
