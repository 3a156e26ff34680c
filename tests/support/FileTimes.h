// Sets the times of a file as a test needs them (the platform layer has no
// call for it: the program never sets a file's times).
#pragma once

#include <cstdint>
#include <string>

namespace qntest {

// The last write (and last access) at `secondsSince1970`, UTC.
bool SetLastWriteTime(const std::u16string& path, int64_t secondsSince1970);

}  // namespace qntest
