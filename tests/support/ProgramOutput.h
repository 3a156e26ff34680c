// Runs a program and reads its standard output to the end: what the tests of
// the command-line programs hold against their expectations.
#pragma once

#include <string>
#include <vector>

#include "platform/ProcessPipe.h"
#include "platform/Text.h"

namespace qntest {

// The output; the exit code in `code` (-100 when the program did not start).
inline std::string ProgramOutput(const std::vector<std::u16string>& argv, int& code) {
    plat::ProcessPipe program;
    code = -100;
    if (!program.Start(argv)) return "not started: " + plat::Utf16ToUtf8(argv.at(0));
    std::string out;
    char buf[4096];
    for (int64_t n; (n = program.Read(buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    code = program.Wait();
    return out;
}

}  // namespace qntest
