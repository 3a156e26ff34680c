/*
 * Converts text between a code page and UTF-16 with the system's calls: the ANSI and OEM
 * placeholders are resolved, the page is checked, then each conversion measures its output before
 * filling it, and failures leave the output empty.
 */
#include "platform/CodePage.h"

#include "platform/win/WinString.h"

namespace plat {

unsigned AnsiCodePage() { return ::GetACP(); }

namespace {

// Turns the placeholders into the current pages' numbers, so IsValidCodePage judges a real page.
unsigned Resolve(unsigned codePage) {
    if (codePage == CP_ACP) return ::GetACP();
    if (codePage == CP_OEMCP) return ::GetOEMCP();
    return codePage;
}

}  // namespace

bool MultiByteToWide(unsigned codePage, std::string_view in, std::u16string& out) {
    out.clear();
    unsigned cp = Resolve(codePage);
    if (!::IsValidCodePage(cp)) return win::FailWith(ERROR_INVALID_PARAMETER);
    // Empty input succeeds with empty output, but only once the page has passed the check.
    if (in.empty()) return true;
    // With no buffer the call returns the length needed; the second call fills exactly that.
    int n = ::MultiByteToWideChar(cp, 0, in.data(), int(in.size()), nullptr, 0);
    if (n <= 0) return win::FailWithSystemError();
    std::wstring wide(size_t(n), L'\0');
    ::MultiByteToWideChar(cp, 0, in.data(), int(in.size()), wide.data(), n);
    out = win::Narrow16(wide);
    return true;
}

bool WideToMultiByte(unsigned codePage, std::u16string_view in, std::string& out) {
    out.clear();
    unsigned cp = Resolve(codePage);
    if (!::IsValidCodePage(cp)) return win::FailWith(ERROR_INVALID_PARAMETER);
    if (in.empty()) return true;
    std::wstring wide = win::Wide(in);
    int n = ::WideCharToMultiByte(cp, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr,
                                  nullptr);
    if (n <= 0) return win::FailWithSystemError();
    out.assign(size_t(n), '\0');
    ::WideCharToMultiByte(cp, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
    return true;
}

}  // namespace plat
