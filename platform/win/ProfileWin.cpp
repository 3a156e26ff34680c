// The ini files through the system's own private-profile functions, whose
// semantics the program was written for (case-blind names, defaults, the rest
// of the file kept).
#include "platform/Profile.h"

#include <functional>

#include "platform/Format.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/win/WinString.h"

namespace plat {

namespace {

// The system's functions open the file without sharing it: two processes that
// write one file at once would see each other's writes fail, or read it half
// written. Every use of a file holds a mutex named after its full path.
class FileLock {
public:
    // The lock key is the full path in lower case, so different spellings of one file (relative or
    // absolute, upper or lower case) share one mutex; if GetFullPathNameW fails or needs more room
    // than the buffer, the path as given is used instead.
    explicit FileLock(std::u16string_view path) {
        wchar_t full[MAX_PATH * 2];
        DWORD n = ::GetFullPathNameW(win::Wide(path).c_str(), DWORD(std::size(full)), full, nullptr);
        std::u16string key = ToLower(n > 0 && n < std::size(full)
                                         ? win::Narrow16(std::wstring_view(full, n))
                                         : std::u16string(path));
        // Hashing gives the mutex name a fixed length with no backslashes; two paths whose hashes
        // match simply share one lock.
        size_t hash = std::hash<std::u16string>()(key);
        // If the mutex cannot be created or waited on, m_held stays false and the file is used
        // without the lock.
        if (m_mutex.Create(Format(u"Quillnet.ini.%llx", (unsigned long long)hash)))
            m_held = m_mutex.Wait() != WAIT_FAILED;
    }
    ~FileLock() {
        // Released only if it was acquired, so a constructor that failed leaves nothing to
        // release.
        if (m_held) m_mutex.Release();
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    NamedMutex m_mutex;
    bool m_held = false;
};

// A NUL-separated list as the system returns it, grown until it fits.
std::vector<std::u16string> ReadList(const wchar_t* section, const std::wstring& path) {
    std::vector<wchar_t> buf(4096);
    for (;;) {
        DWORD n = section ? ::GetPrivateProfileStringW(section, nullptr, L"", buf.data(),
                                                       DWORD(buf.size()), path.c_str())
                          : ::GetPrivateProfileSectionNamesW(buf.data(), DWORD(buf.size()),
                                                             path.c_str());
        // When a list does not fit, the system truncates it and returns the buffer size minus two,
        // so n + 2 < size proves it fit; otherwise the buffer grows fourfold (4096, 16384, ...)
        // and the call repeats.
        if (n + 2 < buf.size()) {
            std::vector<std::u16string> out;
            // Each name ends in a NUL and the list ends in an empty name, which stops the walk.
            for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1) out.push_back(win::Narrow16(p));
            return out;
        }
        buf.resize(buf.size() * 4);
    }
}

}  // namespace

std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultValue,
                                       std::u16string_view path) {
    // All four strings are converted before the lock is taken, so the lock covers only the system
    // calls.
    std::wstring s = win::Wide(section), k = win::Wide(key), d = win::Wide(defaultValue),
                 p = win::Wide(path);
    FileLock lock(path);
    std::vector<wchar_t> buf(1024);
    for (;;) {
        DWORD n = ::GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buf.data(),
                                             DWORD(buf.size()), p.c_str());
        // A value that fills the buffer comes back as the size minus one, so n + 1 < size means
        // the value is whole; otherwise the buffer grows fourfold from 1024 and the call repeats.
        if (n + 1 < buf.size()) return win::Narrow16(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 4);
    }
}

int GetPrivateProfileInt(std::u16string_view section, std::u16string_view key, int defaultValue,
                         std::u16string_view path) {
    FileLock lock(path);
    // The system returns defaultValue when the key is absent, and its UINT result is cast to int.
    return int(::GetPrivateProfileIntW(win::Wide(section).c_str(), win::Wide(key).c_str(),
                                       defaultValue, win::Wide(path).c_str()));
}

bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value, std::u16string_view path) {
    FileLock lock(path);
    // A failed write returns false with the system error recorded.
    return ::WritePrivateProfileStringW(win::Wide(section).c_str(), win::Wide(key).c_str(),
                                        win::Wide(value).c_str(), win::Wide(path).c_str()) ||
           win::FailWithSystemError();
}

bool DeletePrivateProfileKey(std::u16string_view section, std::u16string_view key,
                             std::u16string_view path) {
    FileLock lock(path);
    // A null value tells the system to remove this key.
    return ::WritePrivateProfileStringW(win::Wide(section).c_str(), win::Wide(key).c_str(),
                                        nullptr, win::Wide(path).c_str()) ||
           win::FailWithSystemError();
}

bool DeletePrivateProfileSection(std::u16string_view section, std::u16string_view path) {
    FileLock lock(path);
    // A null key removes the whole section together with all its keys.
    return ::WritePrivateProfileStringW(win::Wide(section).c_str(), nullptr, nullptr,
                                        win::Wide(path).c_str()) ||
           win::FailWithSystemError();
}

std::vector<std::u16string> GetPrivateProfileSectionNames(std::u16string_view path) {
    FileLock lock(path);
    // A null section makes ReadList ask for the names of the sections.
    return ReadList(nullptr, win::Wide(path));
}

std::vector<std::u16string> GetPrivateProfileKeys(std::u16string_view section,
                                                  std::u16string_view path) {
    // The wide section is kept in s because ReadList holds a pointer to it across its retries.
    std::wstring s = win::Wide(section);
    FileLock lock(path);
    return ReadList(s.c_str(), win::Wide(path));
}

}  // namespace plat
