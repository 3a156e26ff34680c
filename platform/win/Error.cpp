#include "platform/Error.h"

#include <cerrno>

#include <windows.h>
#include <wininet.h>

#include "platform/win/WinString.h"

namespace plat {

uint32_t GetLastError() { return ::GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

void SetLastErrorFromErrno() {
    // The C library's few codes that the layer above meets, as the system's.
    switch (errno) {
        case ENOENT: ::SetLastError(ERROR_FILE_NOT_FOUND); break;
        case EACCES: ::SetLastError(ERROR_ACCESS_DENIED); break;
        case EEXIST: ::SetLastError(ERROR_ALREADY_EXISTS); break;
        case ENOSPC: ::SetLastError(ERROR_DISK_FULL); break;
        case ENOMEM: ::SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
        default: ::SetLastError(ERROR_GEN_FAILURE); break;
    }
}

bool SystemErrorMessage(uint32_t code, std::u16string& text) {
    if (code == 0) return false;
    wchar_t* buffer = nullptr;
    // The HTTP client's codes (12000 and up) have their texts in the client's
    // own module, not in the system's table.
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE source = nullptr;
    if (code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST) {
        // Loaded once for its texts alone when the program does not use it.
        static const HMODULE client = [] {
            HMODULE m = ::GetModuleHandleW(L"wininet.dll");
            return m ? m : ::LoadLibraryExW(L"wininet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        }();
        source = client;
    }
    flags |= source ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
    DWORD n = ::FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                               nullptr);
    if (n == 0 || !buffer) return false;
    text = win::Narrow16(std::wstring_view(buffer, n));
    ::LocalFree(buffer);
    // The system's texts end with "\r\n"; a text without one gets it.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, u"\r\n") != 0) text += u"\r\n";
    return true;
}

}  // namespace plat
