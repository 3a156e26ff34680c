/*
 * Finds the full path of a program by name, searching the folders in PATH and then a fixed list of
 * system folders. Each answer, found or not, is remembered under one lock for the life of the
 * process.
 */
#include "platform/SystemProgram.h"

#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>

#include "platform/Text.h"

namespace plat {

std::u16string SystemProgramPath(std::u16string_view name) {
    static std::mutex lock;
    static std::map<std::u16string, std::u16string, std::less<>> found;
    std::lock_guard<std::mutex> guard(lock);
    auto known = found.find(name);
    // A name asked about before gets its first answer back, even an empty one, without touching
    // the file system again.
    if (known != found.end()) return known->second;
    const std::string file = Utf16ToUtf8(name);
    const char* env = getenv("PATH");
    std::string folders = env ? env : "";
    // The system folders go last, so a match in a PATH entry wins. When PATH is unset, these
    // folders are still searched.
    folders += ":/usr/bin:/bin:/usr/sbin:/sbin";
    std::u16string path;
    // A name containing a slash is never searched and comes back empty. The loop stops at the
    // first executable match, and `at` moves past the string's end after the last entry.
    for (size_t at = 0; at <= folders.size() && path.empty() && file.find('/') == std::string::npos;) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(at, end - at);
        at = end + 1;
        // A relative entry ("", ".", "bin") is the current folder or below it.
        if (folder.empty() || folder.front() != '/') continue;
        const std::string candidate = folder + "/" + file;
        if (access(candidate.c_str(), X_OK) == 0) path = Utf8ToUtf16(candidate);
    }
    found.emplace(std::u16string(name), path);
    return path;
}

}  // namespace plat
