#include "platform/Console.h"

#include <unistd.h>

namespace plat {

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace plat
