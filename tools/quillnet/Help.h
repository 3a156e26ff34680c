// What quillnet says about itself: the program's help with the list of
// commands, and each command's usage line, sentence and options.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quillnet {

extern const char kProgramUsage[];  // "quillnet [--folder DIR] COMMAND ARGS..."

// The usage line, the common options and one sentence per command.
void PrintProgramHelp(std::FILE* out);
// The command's usage line, its sentence and one line per argument and option;
// false, with nothing printed, for a name that is no command.
bool PrintCommandHelp(const std::string& name, std::FILE* out);

// "help [COMMAND]": exit status 0, or 2 for an unknown command or more words.
int HelpCommand(const std::vector<std::string>& args);

}  // namespace quillnet
