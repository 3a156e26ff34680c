#include "platform/Console.h"

#include "platform/Text.h"
#include "platform/win/WinString.h"
#include <shellapi.h>

namespace plat {

bool StdoutIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return out;
    for (int i = 1; i < count; ++i) out.push_back(Utf16ToUtf8(win::Narrow16(wide[i])));
    ::LocalFree(wide);
    ::SetConsoleOutputCP(CP_UTF8);
    return out;
}

}  // namespace plat
