/*
 * Gives the running executable's path and the separator, and makes uniquely named temporary
 * folders under TMPDIR or /tmp.
 */
#include "platform/Path.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/Text.h"

namespace plat {

const char16_t kPathSeparator = u'/';

std::u16string ExecutablePath() {
    char buf[4096];
    // readlink does not terminate the buffer, so the length it returns bounds the string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return Utf8ToUtf16(std::string_view(buf, size_t(n)));
}

std::u16string MakeTempFolder(std::u16string_view prefix) {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + Utf16ToUtf8(prefix) +
                       "XXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    return Utf8ToUtf16(tmpl);
}

}  // namespace plat
