// The console the headless front end talks to: whether its streams are a
// terminal (a progress bar redrawn in place, a prompt for a password) or a file
// or pipe (plain lines), and a line read from the terminal without echo.
#pragma once

#include <string>

namespace plat {

bool StdoutIsTerminal();
bool StderrIsTerminal();
bool StdinIsTerminal();

// Reads one line from standard input, a terminal, with its echo switched off
// for the time of the read; the line end is not kept. The echo comes back
// even when the program is interrupted while it waits. False when the input
// ended before a line did or the terminal could not be set.
bool ReadLineWithoutEcho(std::string& line);

}  // namespace plat
