// What paths are on every system: the program folder, joining and splitting.
// The backends give the separator, the executable's own path and temporary
// folders.
#include "platform/Path.h"

#include <mutex>

#include "platform/Text.h"

namespace plat {

namespace {

std::mutex g_folderLock;
std::u16string g_programFolder;

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// "/" and "C:\" keep their separator: without it they would name no folder,
// or the drive's current one.
bool IsRoot(std::u16string_view path) {
    return path.size() == 1 || (path.size() == 3 && path[1] == u':');
}

}  // namespace

std::u16string ProgramFolder() {
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (g_programFolder.empty()) g_programFolder = std::u16string(FolderOf(ExecutablePath()));
    return g_programFolder;
}

void SetProgramFolder(std::u16string_view folder) {
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_programFolder = folder;
    while (!g_programFolder.empty() && IsSeparator(g_programFolder.back()) &&
           !IsRoot(g_programFolder))
        g_programFolder.pop_back();
}

std::u16string JoinPath(std::initializer_list<std::u16string_view> parts) {
    std::u16string out;
    bool first = true;
    for (auto part : parts) {
        std::u16string p(part);
        for (auto& c : p)
            if (IsSeparator(c)) c = kPathSeparator;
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

// UTF-8 on Linux, and on Windows for the libraries that take narrow paths
// (SQLite).
std::string NativePath(std::u16string_view path) { return Utf16ToUtf8(path); }

}  // namespace plat
