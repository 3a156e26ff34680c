// What the ini functions need of the backend: a file replaced whole. Readers
// of the path see the old content or the new, never a part; the backend
// writes the new content beside the old, flushes it and puts it in place in
// one step.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

bool ReplaceFileContents(std::u16string_view path, std::string_view bytes);

// What tells one content of a file from another without reading it: written
// again or replaced, the file gets another stamp (the time of its last write
// may stay the same within the file system's step, which can be two seconds).
// Times are nanoseconds since 1970 (UTC), the count TimeNow gives in seconds.
struct IniFileStamp {
    int64_t size = -1;
    int64_t written = 0;
    int64_t changed = 0;    // the last change of its data, name or times
    uint64_t identity = 0;  // device and file number, where the system tells them
    bool operator==(const IniFileStamp&) const = default;
};
// Without opening the file; false (and the last error) when it is missing.
bool ReadIniFileStamp(std::u16string_view path, IniFileStamp& stamp);

}  // namespace plat
