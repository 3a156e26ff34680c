/*
 * Takes the command line the system holds in UTF-16 and splits it into arguments with
 * plat::CommandLineToArgv.
 */
#include "tools/winstandins/WideArguments.h"

#include <windows.h>

#include "platform/ProcessStart.h"

namespace standin {

std::vector<std::u16string> WideArguments() {
    const wchar_t* line = ::GetCommandLineW();
    // wchar_t is 16 bits on Windows, so each unit copies into char16_t unchanged.
    return plat::CommandLineToArgv(std::u16string(line, line + wcslen(line)));
}

}  // namespace standin
