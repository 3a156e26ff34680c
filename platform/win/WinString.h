// UTF-16 text of the layer (char16_t) handed to and taken from the wide
// functions (wchar_t, 16 bits on Windows), and the last error carried over.
#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"
#include "platform/win/WinApi.h"

namespace plat::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Wide(std::u16string_view s) {
    return std::wstring(reinterpret_cast<const wchar_t*>(s.data()), s.size());
}
inline std::u16string Narrow16(std::wstring_view s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.data()), s.size());
}
inline std::u16string Narrow16(const wchar_t* s) { return s ? Narrow16(std::wstring_view(s)) : u""; }

// Takes the system's last error as the layer's; returns false for the caller.
inline bool FailWithSystemError() {
    plat::SetLastError(::GetLastError());
    return false;
}
inline bool FailWith(DWORD code) {
    plat::SetLastError(code);
    return false;
}

// A handle closed when the holder goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : m_h(o.m_h) { o.m_h = nullptr; }
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            Reset();
            m_h = o.m_h;
            o.m_h = nullptr;
        }
        return *this;
    }
    void Reset(HANDLE h = nullptr) {
        if (m_h) ::CloseHandle(m_h);
        m_h = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }
    HANDLE Get() const { return m_h; }
    HANDLE Release() {
        HANDLE h = m_h;
        m_h = nullptr;
        return h;
    }
    explicit operator bool() const { return m_h != nullptr; }

private:
    HANDLE m_h = nullptr;
};

}  // namespace plat::win
