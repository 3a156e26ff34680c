/*
 * Finds a program in the system folder: it joins the folder from GetSystemDirectoryW with the name
 * plus ".exe", and returns empty when the folder cannot be read or the file does not exist.
 */
#include "platform/SystemProgram.h"

#include "platform/Path.h"
#include "platform/win/WinString.h"

namespace plat {

std::u16string SystemProgramPath(std::u16string_view name) {
    wchar_t folder[MAX_PATH + 1];
    UINT n = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    std::u16string path =
        JoinPath(win::Narrow16(std::wstring_view(folder, n)), std::u16string(name) + u".exe");
    return ::GetFileAttributesW(win::Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES ? u"" : path;
}

}  // namespace plat
