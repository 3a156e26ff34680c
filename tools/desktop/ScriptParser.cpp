/*
 * Turns one raw script line into a ScriptLine. It trims the line, returns nothing for a blank line
 * or a "#" line, and splits the rest into words; a double-quoted word may hold blanks and the
 * escapes \" and \\. It also keeps everything after the command word, trimmed, as `rest`. An
 * unclosed quote returns nothing with the error set, naming the line number.
 */
#include "tools/desktop/ScriptParser.h"

namespace qndesk {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::optional<ScriptLine> ParseScriptLine(const std::string& raw, int number, std::string& error) {
    error.clear();
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') return std::nullopt;
    ScriptLine out;
    out.number = number;
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash escapes only a quote or another backslash; before any other
                // character it is kept as written, so \x stays two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "line " + std::to_string(number) + ": unclosed quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && !IsBlank(line[i])) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    // The trimmed line is not empty and starts with a non-blank character, so the loop has pushed
    // at least one word, even for "" alone.
    out.command = words[0];
    out.words.assign(words.begin() + 1, words.end());
    size_t space = line.find_first_of(" \t");
    out.rest = space == std::string::npos ? "" : Trim(line.substr(space));
    // A single quoted argument stands for the text inside the quotes.
    if (out.words.size() == 1 && out.rest.size() >= 2 && out.rest.front() == '"')
        out.rest = out.words[0];
    return out;
}

}  // namespace qndesk
