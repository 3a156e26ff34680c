/*
 * Implements the file and folder calls over the system's wide-character API. Each call turns a
 * UTF-16 path into a wide string with win::Wide and makes the system call; when that fails, it
 * records the error through win::FailWithSystemError and returns that result. File keeps its
 * handle in m_fd as an integer, with -1 meaning closed. Open closes any earlier handle first, and
 * the other members check m_fd before they use it.
 */
#include "platform/File.h"

#include "platform/Path.h"
#include "platform/win/WinString.h"

namespace plat {

namespace {

DWORD AttributesOf(std::u16string_view path) {
    return ::GetFileAttributesW(win::Wide(path).c_str());
}

// Turns the integer kept in m_fd back into the handle that Open stored there.
HANDLE H(intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }

// Removes a file, a link or a folder and everything under it, depth-first. A reparse point is
// removed itself and never entered, so a junction's target is left alone. A read-only flag is
// cleared first, since the system refuses to delete such a file. The first child that fails stops
// the walk and leaves the rest in place.
bool DeleteTreeOf(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win::FailWithSystemError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return ::RemoveDirectoryW(path.c_str()) || win::FailWithSystemError();
        return ::DeleteFileW(path.c_str()) || win::FailWithSystemError();
    }
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    // A folder that cannot be listed goes straight to RemoveDirectoryW, whose failure is then
    // reported.
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Skipping the self and parent entries keeps the walk from recursing into itself or
            // upward.
            if (name == L"." || name == L"..") continue;
            if (!DeleteTreeOf(path + L"\\" + name)) {
                ::FindClose(find);
                return false;
            }
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    return ::RemoveDirectoryW(path.c_str()) || win::FailWithSystemError();
}

}  // namespace

// A missing or unreadable path counts as absent, and no error is recorded through
// FailWithSystemError.
bool FileExists(std::u16string_view path) {
    DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::u16string_view path) {
    DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDirectory(std::u16string_view path) {
    return ::CreateDirectoryW(win::Wide(path).c_str(), nullptr) || win::FailWithSystemError();
}

// Makes the missing folders from the top down by recursing on the parent first. A folder that
// another process makes in the meantime counts as made: ERROR_ALREADY_EXISTS with the folder now
// present is a success.
bool CreateDirectories(std::u16string_view path) {
    if (DirectoryExists(path)) return true;
    std::u16string_view parent = FolderOf(path);
    // Up to the drive ("C:") or the root, which exist or cannot be made.
    if (!parent.empty() && parent.back() != u':' && !DirectoryExists(parent) &&
        !CreateDirectories(parent))
        return false;
    if (::CreateDirectoryW(win::Wide(path).c_str(), nullptr)) return true;
    return ::GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(path) ? true
                                                                            : win::FailWithSystemError();
}

bool DeleteFile(std::u16string_view path) {
    return ::DeleteFileW(win::Wide(path).c_str()) || win::FailWithSystemError();
}

bool RemoveDirectory(std::u16string_view path) {
    return ::RemoveDirectoryW(win::Wide(path).c_str()) || win::FailWithSystemError();
}

bool DeleteTree(std::u16string_view path) {
    // A path that is already gone counts as success.
    if (AttributesOf(path) == INVALID_FILE_ATTRIBUTES) return true;  // nothing to delete
    return DeleteTreeOf(win::Wide(path));
}

// With no flags, the move fails when the target exists, and a file is not copied across volumes.
bool MoveFile(std::u16string_view from, std::u16string_view to) {
    return ::MoveFileExW(win::Wide(from).c_str(), win::Wide(to).c_str(), 0) ||
           win::FailWithSystemError();
}

bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists) {
    return ::CopyFileW(win::Wide(from).c_str(), win::Wide(to).c_str(), failIfExists) ||
           win::FailWithSystemError();
}

int64_t FileSize(std::u16string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) {
        win::FailWithSystemError();
        return -1;
    }
    // The two 32-bit halves are joined; for example, high 1 and low 16 give 4294967312.
    return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

std::vector<std::u16string> ListDirectory(std::u16string_view path) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((win::Wide(path) + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        win::FailWithSystemError();
        return names;
    }
    do {
        std::wstring_view n = found.cFileName;
        if (n == L"." || n == L"..") continue;
        names.push_back(win::Narrow16(n));
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

// Walks up the path until it names an existing folder; if none does, the current folder is asked
// about instead. The count returned is the space the calling user may use, which quotas can make
// smaller than the volume's free space.
bool DiskFreeBytes(std::u16string_view path, uint64_t& freeBytes) {
    // The nearest existing folder: the system asks for a folder, not a file.
    std::u16string_view folder = path;
    while (!folder.empty() && !DirectoryExists(folder)) folder = FolderOf(folder);
    std::wstring p = folder.empty() ? std::wstring(L".") : win::Wide(folder);
    // "C:" alone names the drive's current folder; the root is meant.
    if (p.size() == 2 && p[1] == L':') p.push_back(L'\\');
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExW(p.c_str(), &available, nullptr, nullptr))
        return win::FailWithSystemError();
    freeBytes = available.QuadPart;
    return true;
}

// kExclusive wins and fails on an existing file. kCreate with kTruncate always starts empty,
// kCreate alone keeps an existing file, kTruncate alone needs one, and neither opens an existing
// file only. With kAppend, write access becomes FILE_APPEND_DATA, so each write lands at the end.
bool File::Open(std::u16string_view path, unsigned flags) {
    Close();
    DWORD access = 0;
    if (flags & kRead) access |= GENERIC_READ;
    if (flags & kWrite) access |= (flags & kAppend) ? FILE_APPEND_DATA : GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if (flags & kExclusive)
        disposition = CREATE_NEW;
    else if ((flags & kCreate) && (flags & kTruncate))
        disposition = CREATE_ALWAYS;
    else if (flags & kCreate)
        disposition = OPEN_ALWAYS;
    else if (flags & kTruncate)
        disposition = TRUNCATE_EXISTING;
    // Others may read, write, rename and delete the file while it is open, as
    // on the other systems; the program's own locks keep order.
    HANDLE h = ::CreateFileW(win::Wide(path).c_str(), access,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return win::FailWithSystemError();
    m_fd = reinterpret_cast<intptr_t>(h);
    return true;
}

void File::Close() {
    if (m_fd != -1) ::CloseHandle(H(m_fd));
    m_fd = -1;
}

int64_t File::Read(void* buffer, size_t length) {
    if (m_fd == -1) {
        plat::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    DWORD n = 0;
    // One call reads at most 1 GiB, so a larger request returns a short count and the caller must
    // loop; a broken pipe returns 0, like the end of a file.
    DWORD chunk = length > 0x40000000 ? 0x40000000 : DWORD(length);
    if (!::ReadFile(H(m_fd), buffer, chunk, &n, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
        win::FailWithSystemError();
        return -1;
    }
    return n;
}

bool File::Write(const void* buffer, size_t length) {
    if (m_fd == -1) return win::FailWith(ERROR_INVALID_HANDLE);
    const char* p = static_cast<const char*>(buffer);
    while (length > 0) {
        DWORD chunk = length > 0x40000000 ? 0x40000000 : DWORD(length);
        DWORD n = 0;
        if (!::WriteFile(H(m_fd), p, chunk, &n, nullptr)) return win::FailWithSystemError();
        p += n;
        length -= n;
    }
    return true;
}

int64_t File::Seek(int64_t offset, Origin origin) {
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    DWORD method = origin == kBegin ? FILE_BEGIN : origin == kCurrent ? FILE_CURRENT : FILE_END;
    if (m_fd == -1 || !::SetFilePointerEx(H(m_fd), distance, &position, method)) {
        win::FailWithSystemError();
        return -1;
    }
    return position.QuadPart;
}

int64_t File::Length() const {
    LARGE_INTEGER size;
    if (m_fd == -1 || !::GetFileSizeEx(H(m_fd), &size)) return -1;
    return size.QuadPart;
}

// On a closed file this gives false with no error recorded.
bool File::Flush() { return m_fd != -1 && (::FlushFileBuffers(H(m_fd)) || win::FailWithSystemError()); }

}  // namespace plat
