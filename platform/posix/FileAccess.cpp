/*
 * Keeps paths for their owner alone: SetOwnerOnly changes an existing path's rights,
 * CreateOwnerOnlyDirectory makes a folder with owner rights only, and IsOwnerOnly checks that no
 * group or other bits are set.
 */
#include "platform/FileAccess.h"

#include <sys/stat.h>

#include "platform/Error.h"
#include "platform/Path.h"

namespace plat {

bool SetOwnerOnly(std::u16string_view path) {
    const std::string native = NativePath(path);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // Folders keep execute so they can be entered (0700), files get only read and write (0600).
    const mode_t mode = S_ISDIR(st.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    if (::chmod(native.c_str(), mode) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool CreateOwnerOnlyDirectory(std::u16string_view path) {
    const std::string native = NativePath(path);
    if (::mkdir(native.c_str(), S_IRWXU) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // The process's umask only takes rights away; none are left to take.
    return true;
}

bool IsOwnerOnly(std::u16string_view path) {
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace plat
