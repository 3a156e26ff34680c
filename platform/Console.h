// The console the headless front end writes to: whether its output goes to a
// terminal (a progress bar redrawn in place) or to a file or pipe (plain lines),
// and the program's arguments as UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace plat {

bool StdoutIsTerminal();

// The arguments after the program's name, as UTF-8 text. On Windows they come
// from the wide command line (the narrow one loses what the ANSI code page
// cannot hold), the console is switched to UTF-8 output to match, and the
// standard streams write their bytes unchanged ("\n" stays "\n").
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace plat
