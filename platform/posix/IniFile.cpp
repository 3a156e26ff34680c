/*
 * Reads a file's size, modification and status-change times and an identity value so callers can
 * tell whether a settings file changed. It also replaces a file's whole contents by writing a
 * temporary sibling, syncing it and renaming it over the target. Both functions report failures
 * through the platform's last-error value and return false.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/Sync.h"

namespace plat {

namespace {

// Loops because write may take fewer bytes than asked; EINTR retries, and any other zero or
// negative result counts as failure.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Whole nanoseconds since the epoch, e.g. 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

bool ReadIniFileStamp(std::u16string_view path, IniFileStamp& stamp) {
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    stamp.size = int64_t(st.st_size);
    stamp.written = Nanoseconds(st.st_mtim);
    stamp.changed = Nanoseconds(st.st_ctim);
    // Device and inode are folded into one number, so a file put in place by rename usually gets a
    // new identity even when its size and times match.
    stamp.identity = uint64_t(st.st_dev) * 0x9E3779B97F4A7C15ull ^ uint64_t(st.st_ino);
    return true;
}

bool ReplaceFileContents(std::u16string_view path, std::string_view bytes) {
    const std::string target = NativePath(path);
    // In the same folder, so that the rename stays on one file system.
    const std::string temporary =
        target + ".tmp" + std::to_string(CurrentProcessId()) + "." + std::to_string(CurrentThreadId());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // The mode of the file it replaces, where there is one.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it, so the reported error is the one from write or
    // fsync.
    int error = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        // When writing succeeded, the failure came from rename, so its errno replaces the saved
        // one.
        if (written) error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        SetLastErrorFromErrno();
        return false;
    }
    // The rename itself survives a power cut once the folder is synced.
    std::string folder = target.substr(0, target.find_last_of('/') + 1);
    // A target with no slash gives an empty folder, so the current directory is synced; failure
    // here is ignored because the new contents are already in place.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace plat
