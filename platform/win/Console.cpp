#include "platform/Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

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
    // Lines end as the program writes them, as on the other systems.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return out;
}

}  // namespace plat
