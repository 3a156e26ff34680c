#include "platform/FileClaim.h"

#include "platform/win/WinString.h"

namespace plat {

bool FileClaim::Claim(std::u16string_view path, bool create) {
    Release();
    HANDLE h = ::CreateFileW(win::Wide(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return win::FailWithSystemError();
    // One byte far beyond any end the file will have: a lock there keeps no
    // read or write of its bytes out.
    OVERLAPPED at = {};
    at.OffsetHigh = 0x40000000;
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        return win::FailWith(error);
    }
    m_fd = reinterpret_cast<intptr_t>(h);
    return true;
}

void FileClaim::Release() {
    if (m_fd != -1) ::CloseHandle(reinterpret_cast<HANDLE>(m_fd));
    m_fd = -1;
}

}  // namespace plat
