// The mail programs' version resources on the system's window system: the
// stand-in programs (tools/winstandins) carry the real resources, so a
// version is put where the system finds it, by the search path or by the App
// Paths key, as on a machine where the program is installed; both are taken
// back when the desktop goes.
#include "tools/mailprograms/MailPrograms.h"

#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/win/WinString.h"

// The system's header after the layer's, whose names it would otherwise take.
#include <windows.h>

#undef SearchPath

namespace mailprog {

namespace {

const wchar_t kAppPathKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";

struct Placed {
    bool pathSaved = false;
    std::wstring path;  // the search path before the first change
    bool keyWritten = false;
};

Placed& State() {
    static Placed placed;
    return placed;
}

// The folder of the stand-in of that program and version, empty when none
// was built (Word is built as 11 and 12).
std::wstring StandInFolder(const std::u16string& exeName, int major) {
    std::wstring base = QN_MAIL_STANDINS_DIR;
    for (wchar_t& c : base)
        if (c == L'/') c = L'\\';
    if (plat::EqualsNoCase(exeName, u"WINWORD.EXE"))
        return major == 11 ? base + L"\\Word" : major == 12 ? base + L"\\Word12" : std::wstring();
    for (int built : {11, 12, 13, 14, 15, 16, 17})
        if (built == major) return base + L"\\Office" + std::to_wstring(major);
    return {};
}

std::wstring CurrentSearchPath() {
    std::vector<wchar_t> buffer(::GetEnvironmentVariableW(L"PATH", nullptr, 0) + 1);
    ::GetEnvironmentVariableW(L"PATH", buffer.data(), DWORD(buffer.size()));
    return buffer.data();
}

}  // namespace

void MailDesktop::SetProgramVersion(const std::u16string& exeName, int major,
                                    VersionSource source) {
    const std::wstring folder = StandInFolder(exeName, major);
    if (folder.empty() || source == VersionSource::None) return;
    Placed& placed = State();
    if (source == VersionSource::SearchPath) {
        if (!placed.pathSaved) {
            placed.path = CurrentSearchPath();
            placed.pathSaved = true;
        }
        ::SetEnvironmentVariableW(L"PATH", (folder + L";" + CurrentSearchPath()).c_str());
        return;
    }
    // The value as the simulated desktop writes it: an opening quote and a
    // trailing backslash, as installers leave it.
    const std::wstring value = L"\"" + folder + L"\\";
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAppPathKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD((value.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        placed.keyWritten = true;
    }
}

void MailDesktop::ClearProgramVersions() {
    Placed& placed = State();
    if (placed.pathSaved) ::SetEnvironmentVariableW(L"PATH", placed.path.c_str());
    if (placed.keyWritten) ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kAppPathKey);
    placed = Placed{};
}

}  // namespace mailprog
