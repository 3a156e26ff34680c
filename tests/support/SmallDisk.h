// A small file system of the test's own: a tmpfs mounted on a folder for the
// test's life, to run out of space or refuse writes for real. Mounting needs
// root; without it the test is skipped.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <string>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace qntest {

class SmallDisk {
public:
    // Mounts `bytes` of tmpfs on `folder` (made when missing).
    SmallDisk(const std::u16string& folder, size_t bytes)
        : m_path(plat::NativePath(folder)), m_options("size=" + std::to_string(bytes)) {
        plat::CreateDirectories(folder);
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, m_options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }

    // From now on every write fails.
    bool MakeReadOnly() {
        return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                       m_options.c_str()) == 0;
    }

    // Fills what space is left with one file; true when the disk is full.
    bool Fill() {
        plat::File f;
        if (!f.Open(plat::Utf8ToUtf16(m_path + "/filler"),
                    plat::File::kWrite | plat::File::kCreate | plat::File::kTruncate))
            return false;
        std::string block(4096, 'x');
        while (f.Write(block.data(), block.size())) {
        }
        return true;
    }
    void Unfill() { plat::DeleteFile(plat::Utf8ToUtf16(m_path + "/filler")); }

private:
    std::string m_path;
    std::string m_options;
    bool m_mounted = false;
};

}  // namespace qntest
