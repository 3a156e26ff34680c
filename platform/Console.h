// The console the headless front end talks to: whether its streams are a
// terminal (a progress bar redrawn in place, a prompt for a password) or a file
// or pipe (plain lines), and a line read from the terminal without echo.
#pragma once

#include <string>
#include <string_view>

namespace plat {

bool StdoutIsTerminal();
bool StderrIsTerminal();
bool StdinIsTerminal();

// Shows `prompt` on standard error once the echo of standard input, a
// terminal, is off, and reads one line without echo; the line end is not kept.
// The echo comes back even when the program is interrupted while it waits.
// False when the input ended before a line did or the terminal could not be
// set.
bool ReadLineWithoutEcho(std::string_view prompt, std::string& line);

}  // namespace plat
