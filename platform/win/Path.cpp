/*
 * Builds two filesystem paths from system calls: the running executable's full path, and a newly
 * created, uniquely named folder under the system's temporary folder. Both convert the system's
 * wide strings to the program's UTF-16 strings through the win helpers, and both return an empty
 * string on failure instead of reporting an error.
 */
#include "platform/Path.h"

#include "platform/Text.h"
#include "platform/win/WinString.h"

namespace plat {

const char16_t kPathSeparator = u'\\';

std::u16string ExecutablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0) return {};
        // A result shorter than the buffer means the whole name fit; a result equal to the size
        // means it was cut short, so the buffer doubles (260, 520, 1040, ...) and the call
        // repeats.
        if (n < buf.size()) return win::Narrow16(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

std::u16string MakeTempFolder(std::u16string_view prefix) {
    wchar_t base[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    // A result above MAX_PATH is the length the path would need, so a temporary path too long for
    // base is treated like a failure.
    if (n == 0 || n > MAX_PATH) return {};
    std::u16string root = win::Narrow16(std::wstring_view(base, n));
    uint32_t seed = ::GetCurrentProcessId() * 7919u + uint32_t(::GetTickCount64());
    // Each attempt appends seed plus attempt in decimal to the prefix; an existing folder moves on
    // to the next number, any other error ends the search, and after 1000 collisions the result is
    // empty.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::u16string name = std::u16string(prefix) + Utf8ToUtf16(std::to_string(seed + attempt));
        std::u16string path = JoinPath(root, name);
        if (::CreateDirectoryW(win::Wide(path).c_str(), nullptr)) return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace plat
