// Other programs as the system describes them: version resources of their
// executables and registry values.
#include "platform/window/Programs.h"

#include <vector>

#include "platform/window/win32/User32.h"

namespace plat {

using namespace win32;

// --- Version resources -----------------------------------------------------------------

uint32_t GetFileVersionInfoSize(std::u16string_view file) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(win::Wide(file).c_str(), &ignored);
    if (!size) plat::SetLastError(::GetLastError());
    return size;
}

bool GetFileVersionInfo(std::u16string_view file, std::vector<uint8_t>& block) {
    const uint32_t size = GetFileVersionInfoSize(file);
    if (!size) return false;
    block.assign(size, 0);
    if (::GetFileVersionInfoW(win::Wide(file).c_str(), 0, size, block.data())) return true;
    return win::FailWithSystemError();
}

bool VerQueryValue(const std::vector<uint8_t>& block, std::u16string_view subBlock,
                   VS_FIXEDFILEINFO& info) {
    void* value = nullptr;
    UINT length = 0;
    if (block.empty() ||
        !::VerQueryValueW(block.data(), win::Wide(subBlock).c_str(), &value, &length) ||
        length < sizeof(::VS_FIXEDFILEINFO))
        return false;
    const auto* fixed = static_cast<const ::VS_FIXEDFILEINFO*>(value);
    info.dwFileVersionMS = fixed->dwFileVersionMS;
    info.dwFileVersionLS = fixed->dwFileVersionLS;
    info.dwProductVersionMS = fixed->dwProductVersionMS;
    info.dwProductVersionLS = fixed->dwProductVersionLS;
    return true;
}

// --- Registry --------------------------------------------------------------------------

long RegOpenKeyEx(HKEY root, std::u16string_view subKey, uint32_t options, uint32_t access,
                  HKEY& result) {
    ::HKEY key = nullptr;
    const LONG r = ::RegOpenKeyExW(reinterpret_cast<::HKEY>(root), win::Wide(subKey).c_str(),
                                   options, access, &key);
    result = reinterpret_cast<HKEY>(key);
    return r;
}

long RegQueryStringValue(HKEY key, std::u16string_view valueName, std::u16string& value,
                         uint32_t maxBytes) {
    DWORD type = 0, bytes = 0;
    const std::wstring name = win::Wide(valueName);
    LONG r = ::RegQueryValueExW(reinterpret_cast<::HKEY>(key), name.c_str(), nullptr, &type,
                                nullptr, &bytes);
    if (r != ERROR_SUCCESS) return r;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_FILE_NOT_FOUND;
    if (bytes > maxBytes) return ERROR_MORE_DATA;
    std::wstring text(bytes / 2 + 1, L'\0');
    r = ::RegQueryValueExW(reinterpret_cast<::HKEY>(key), name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(text.data()), &bytes);
    if (r != ERROR_SUCCESS) return r;
    text.resize(bytes / 2);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    value = win::Narrow16(text);
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) { return ::RegCloseKey(reinterpret_cast<::HKEY>(key)); }
}  // namespace plat
