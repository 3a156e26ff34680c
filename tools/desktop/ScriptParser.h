// The script language of qn-desktop: one command a line, words separated by
// blanks, a word in double quotes may hold blanks (\" and \\ inside), lines
// starting with "#" and empty lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qndesk {

struct ScriptLine {
    int number = 0;                  // 1-based line in the script
    std::string command;             // the first word
    std::vector<std::string> words;  // the words after it
    std::string rest;                // everything after the command, unquoted when one quoted word
};

// Nothing for a blank or comment line; `error` set for a line that cannot be
// read (an unclosed quote).
std::optional<ScriptLine> ParseScriptLine(const std::string& line, int number, std::string& error);

}  // namespace qndesk
