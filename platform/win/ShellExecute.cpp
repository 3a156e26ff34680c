/*
 * Passes a shell request to ShellExecuteW with every string converted to wide form. An empty verb,
 * parameters or directory becomes null, so the system uses its defaults for them.
 */
#include "platform/ShellExecute.h"

#include "platform/win/WinString.h"
#include <shellapi.h>

namespace plat {

intptr_t SystemShellExecute(const ShellRequest& request) {
    const std::wstring v = win::Wide(request.verb), f = win::Wide(request.file),
                       p = win::Wide(request.parameters), d = win::Wide(request.directory);
    HINSTANCE r = ::ShellExecuteW(reinterpret_cast<::HWND>(request.hwnd),
                                  v.empty() ? nullptr : v.c_str(), f.c_str(),
                                  p.empty() ? nullptr : p.c_str(), d.empty() ? nullptr : d.c_str(),
                                  request.show);
    // A return value of 32 or less is an error code and a larger one marks success; only a failure
    // copies the system's last error into the program's own.
    const intptr_t code = reinterpret_cast<intptr_t>(r);
    if (code <= 32) plat::SetLastError(::GetLastError());
    return code;
}

}  // namespace plat
