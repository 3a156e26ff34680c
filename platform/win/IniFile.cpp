#include "platform/IniFile.h"

#include <string>

#include "platform/win/WinString.h"

#include <winternl.h>

// The system's query of a file's times by its name, without opening it: the
// one call that also gives the time of the last change of its entry.
extern "C" NTSTATUS NTAPI NtQueryFullAttributesFile(POBJECT_ATTRIBUTES attributes,
                                                   PFILE_NETWORK_OPEN_INFORMATION info);

namespace plat {

namespace {

// Windows does not replace a file that is open at that moment, whatever the
// sharing: a reader in another process (they read without the writers' lock)
// or a virus scanner holds it for a moment. The move is tried again meanwhile.
constexpr int kMoveAttempts = 200;
constexpr DWORD kMoveRetryMs = 10;

bool MoveOver(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = ::GetLastError();
        DWORD attributes = ::GetFileAttributesW(to.c_str());
        bool busy = error == ERROR_SHARING_VIOLATION ||
                    (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                     !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)));
        if (!busy || attempt == kMoveAttempts) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(kMoveRetryMs);
    }
}

// File times count 100 ns from 1601; the stamps count nanoseconds from 1970.
int64_t Nanoseconds(int64_t fileTime) { return (fileTime - 116444736000000000LL) * 100; }

}  // namespace

bool ReadIniFileStamp(std::u16string_view path, IniFileStamp& stamp) {
    UNICODE_STRING name{};
    if (!::RtlDosPathNameToNtPathName_U(win::Wide(path).c_str(), &name, nullptr, nullptr))
        return win::FailWith(ERROR_PATH_NOT_FOUND);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    FILE_NETWORK_OPEN_INFORMATION info;
    const NTSTATUS status = NtQueryFullAttributesFile(&attributes, &info);
    ::RtlFreeUnicodeString(&name);
    if (!NT_SUCCESS(status)) return win::FailWith(::RtlNtStatusToDosError(status));
    stamp.size = info.EndOfFile.QuadPart;
    stamp.written = Nanoseconds(info.LastWriteTime.QuadPart);
    // Changes with every write, rename or change of times; SetFileTime,
    // which can put the last write back, does not set it.
    stamp.changed = Nanoseconds(info.ChangeTime.QuadPart);
    stamp.identity = 0;  // the file number needs the file opened
    return true;
}

// The new content beside the old, flushed, then moved over it in one step.
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes) {
    const std::wstring target = win::Wide(path);
    const std::wstring temporary = target + L".tmp" + std::to_wstring(::GetCurrentProcessId()) +
                                   L"." + std::to_wstring(::GetCurrentThreadId());
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win::FailWithSystemError();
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
    if (written && MoveOver(temporary, target)) return true;
    if (written) error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return win::FailWith(error);
}

}  // namespace plat
