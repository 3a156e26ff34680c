#include "platform/ProcessFigures.h"

#include <dirent.h>

namespace plat {

namespace {

// Entries of a folder of /proc/self, "." and ".." left out.
uint32_t Entries(const char* folder) {
    DIR* d = ::opendir(folder);
    if (!d) return 0;
    uint32_t n = 0;
    while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n;
}

}  // namespace

uint32_t ThreadCount() { return Entries("/proc/self/task"); }

// The descriptor the count itself opens is not counted.
uint32_t HandleCount() {
    uint32_t n = Entries("/proc/self/fd");
    return n > 0 ? n - 1 : 0;
}

bool GetGuiObjectCounts(GuiObjectCounts&) { return false; }

}  // namespace plat
