#include "platform/Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/Text.h"
#include "platform/win/WinString.h"
#include <shellapi.h>

namespace plat {

namespace {
bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}
}  // namespace

bool StdoutIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }
bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }
bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool ReadLineWithoutEcho(std::string_view prompt, std::string& line) {
    line.clear();
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(in, &mode)) return false;
    // Line input without echo; Ctrl-C still ends the program, and the console
    // gives the echo back by itself when a console process ends.
    if (!::SetConsoleMode(in, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~DWORD(ENABLE_ECHO_INPUT)))
        return false;
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
    std::u16string text;
    bool ended = false;
    for (;;) {
        wchar_t c = 0;
        DWORD got = 0;
        if (!::ReadConsoleW(in, &c, 1, &got, nullptr) || got == 0) {
            ended = true;
            break;
        }
        if (c == L'\n') break;
        if (c != L'\r') text.push_back(char16_t(c));
    }
    ::SetConsoleMode(in, mode);
    std::fputs("\n", stderr);
    if (ended && text.empty()) return false;
    line = Utf16ToUtf8(text);
    return true;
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
