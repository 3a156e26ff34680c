/*
 * Opens a file or program through the shell's open verb without any error box from the shell, and
 * reports a failure through the program's last error.
 */
#include "platform/ShellOpen.h"

#include "platform/win/WinString.h"
#include <shellapi.h>

namespace plat {

bool ShellOpen(std::u16string_view file, std::u16string_view parameters,
               std::u16string_view directory) {
    std::wstring f = win::Wide(file), p = win::Wide(parameters), d = win::Wide(directory);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // No error box of the shell's own: the caller reports the failure.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = f.c_str();
    // Empty parameters and an empty directory become null, so the shell passes no parameters and
    // uses the current folder.
    info.lpParameters = p.empty() ? nullptr : p.c_str();
    info.lpDirectory = d.empty() ? nullptr : d.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) || win::FailWithSystemError();
}

}  // namespace plat
