#include "platform/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Error.h"
#include "platform/Path.h"

namespace plat {

bool FileClaim::Claim(std::u16string_view path, bool create) {
    Release();
    int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // flock belongs to the open file, not the process: a second claim in the
    // same process is refused as well.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        SetLastErrorFromErrno();
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void FileClaim::Release() {
    if (m_fd != -1) ::close(int(m_fd));
    m_fd = -1;
}

}  // namespace plat
