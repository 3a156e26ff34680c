#include "platform/IniFile.h"

#include <windows.h>

#include <string>

namespace plat {

// The new content beside the old, flushed, then moved over it in one step.
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes) {
    const std::wstring target(reinterpret_cast<const wchar_t*>(path.data()), path.size());
    const std::wstring temporary = target + L".tmp" + std::to_wstring(::GetCurrentProcessId()) +
                                   L"." + std::to_wstring(::GetCurrentThreadId());
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    while (written && !bytes.empty()) {
        DWORD piece = bytes.size() > 0x10000000 ? 0x10000000 : DWORD(bytes.size());
        DWORD done = 0;
        written = ::WriteFile(file, bytes.data(), piece, &done, nullptr) && done > 0;
        bytes.remove_prefix(done);
    }
    written = written && ::FlushFileBuffers(file);
    DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (written && ::MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (written) error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    ::SetLastError(error);
    return false;
}

}  // namespace plat
