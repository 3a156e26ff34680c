#include "platform/Path.h"

#include <mutex>

#include "platform/Text.h"
#include "platform/win/WinString.h"

namespace plat {

const char16_t kPathSeparator = u'\\';

namespace {
std::mutex g_folderLock;
std::u16string g_programFolder;
}  // namespace

std::u16string ExecutablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return win::Narrow16(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

std::u16string ProgramFolder() {
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (g_programFolder.empty()) g_programFolder = std::u16string(FolderOf(ExecutablePath()));
    return g_programFolder;
}

void SetProgramFolder(std::u16string_view folder) {
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_programFolder = folder;
    // "C:\" keeps its separator: without it the name means the drive's current folder.
    while (g_programFolder.size() > 3 &&
           (g_programFolder.back() == u'/' || g_programFolder.back() == u'\\'))
        g_programFolder.pop_back();
}

std::u16string JoinPath(std::initializer_list<std::u16string_view> parts) {
    std::u16string out;
    bool first = true;
    for (auto part : parts) {
        std::u16string p(part);
        for (auto& c : p)
            if (c == u'/') c = kPathSeparator;
        if (!first) {
            while (!p.empty() && p.front() == kPathSeparator) p.erase(p.begin());
            if (p.empty()) continue;
            if (out.empty() || out.back() != kPathSeparator) out.push_back(kPathSeparator);
        }
        out += p;
        first = false;
    }
    return out;
}

std::u16string_view FileNameOf(std::u16string_view path) {
    size_t k = path.find_last_of(u"\\/");
    return k == std::u16string_view::npos ? path : path.substr(k + 1);
}

std::u16string_view FolderOf(std::u16string_view path) {
    size_t k = path.find_last_of(u"\\/");
    return k == std::u16string_view::npos ? std::u16string_view() : path.substr(0, k);
}

// The libraries that take narrow paths here (SQLite) read them as UTF-8.
std::string NativePath(std::u16string_view path) { return Utf16ToUtf8(path); }

std::u16string MakeTempFolder(std::u16string_view prefix) {
    wchar_t base[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH) return {};
    std::u16string root = win::Narrow16(std::wstring_view(base, n));
    uint32_t seed = ::GetCurrentProcessId() * 7919u + uint32_t(::GetTickCount64());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::u16string name = std::u16string(prefix) + Utf8ToUtf16(std::to_string(seed + attempt));
        std::u16string path = JoinPath(root, name);
        if (::CreateDirectoryW(win::Wide(path).c_str(), nullptr)) return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace plat
