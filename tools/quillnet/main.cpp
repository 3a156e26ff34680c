// quillnet: the monitor's logic without windows, for administrators, scripts and
// the demonstration. Usage: quillnet [--folder DIR] COMMAND ARGS...
#include <algorithm>
#include <cstdio>

#include "monitor/Text/VisibleText.h"
#include "platform/Console.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tools/quillnet/Command.h"
#include "tools/quillnet/Help.h"
#include "tools/quillnet/Version.h"

namespace quillnet {

// A function-local static is built on its first call, so it already exists when another file's
// static initialization registers a command.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

// Writes the UTF-8 bytes as they are, with no escaping and no line end.
void Print(const std::u16string& text) {
    std::string s = plat::Utf16ToUtf8(text);
    std::fwrite(s.data(), 1, s.size(), stdout);
}

// Lines carry names and server texts: their control characters are shown as
// escapes rather than acted on by the terminal, and make no lines of their own.
void PrintLine(const std::u16string& text) {
    Print(ShowHiddenCharacters(text));
    std::fputc('\n', stdout);
}

std::u16string Wide(const std::string& utf8) { return plat::Utf8ToUtf16(utf8); }

}  // namespace quillnet

namespace {

// Lists the usage line of each registered command, sorted. It returns 2, the same status a command
// gives for a usage error.
int Usage() {
    std::fprintf(stderr, "usage: %s\ncommands:\n", quillnet::kProgramUsage);
    std::vector<std::string> usages;
    for (const auto& c : quillnet::Commands()) usages.emplace_back(c.usage);
    std::sort(usages.begin(), usages.end());
    for (const auto& usage : usages) std::fprintf(stderr, "  %s\n", usage.c_str());
    std::fprintf(stderr, "Run 'quillnet --help' for what each command does.\n");
    return 2;
}

bool AsksForHelp(const quillnet::Args& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    quillnet::Args args;
    const std::vector<std::string> given = plat::ProgramArguments(argc, argv);
    // --folder and its value are taken out wherever they stand, before the command name is read.
    // For example, "initials --folder D x" runs initials with the single argument "x".
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--folder") {
            if (i + 1 == given.size()) {
                std::fprintf(stderr, "quillnet: --folder needs a folder\n");
                return Usage();
            }
            plat::SetProgramFolder(plat::Utf8ToUtf16(given[++i]));
            continue;
        }
        args.push_back(given[i]);
    }
    if (args.empty()) return Usage();
    // The first remaining argument names the command; the rest are handed to it.
    std::string name = args.front();
    args.erase(args.begin());
    if (name == "--help" || name == "-h") {
        quillnet::PrintProgramHelp(stdout);
        return 0;
    }
    if (name == "--version") return quillnet::PrintVersion();
    if (name == "help") return quillnet::HelpCommand(args);
    // The first registered command with a matching name runs, so a later duplicate is never
    // reached.
    for (const auto& c : quillnet::Commands()) {
        if (name != c.name) continue;
        // A --help or -h anywhere among the command's arguments shows its help instead of running
        // it.
        if (AsksForHelp(args)) {
            quillnet::PrintCommandHelp(name, stdout);
            return 0;
        }
        return c.run(args);
    }
    // A lone "-" is longer than nothing but not longer than one, so it is reported as an unknown
    // command.
    if (name.size() > 1 && name[0] == '-')
        std::fprintf(stderr, "quillnet: unknown option '%s'\n", name.c_str());
    else
        std::fprintf(stderr, "quillnet: unknown command '%s'\n", name.c_str());
    return Usage();
}
