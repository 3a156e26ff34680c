// Whole files read and written through File, the same on every system; the
// backends open, read and write.
#include "platform/File.h"

namespace plat {

bool ReadFile(std::u16string_view path, std::string& bytes) {
    File f;
    if (!f.Open(path, File::kRead)) return false;
    bytes.clear();
    int64_t len = f.Length();
    if (len > 0) bytes.reserve(size_t(len));
    char buf[65536];
    for (;;) {
        int64_t n = f.Read(buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buf, size_t(n));
    }
}

bool WriteFile(std::u16string_view path, std::string_view bytes) {
    File f;
    if (!f.Open(path, File::kWrite | File::kCreate | File::kTruncate)) return false;
    return f.Write(bytes.data(), bytes.size());
}

}  // namespace plat
