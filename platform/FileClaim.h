// A claim that says a file is still in use, held by a handle of its own: one
// claim at a time per file among all processes, given up when the holder
// releases it, closes it or dies. It keeps no one from reading, writing or
// deleting the file.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

class FileClaim {
public:
    FileClaim() = default;
    ~FileClaim() { Release(); }
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Claims the file (`create`: making it, empty, when missing) without
    // waiting. False (last error set) when another claim holds it or the file
    // cannot be opened.
    bool Claim(std::u16string_view path, bool create);
    void Release();
    bool Held() const { return m_fd != -1; }

private:
    intptr_t m_fd = -1;  // descriptor or HANDLE
};

}  // namespace plat
