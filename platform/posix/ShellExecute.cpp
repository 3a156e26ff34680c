/*
 * Starts a program file with space-separated parameters in an optional working folder, without
 * waiting for it, and returns a shell-style result value.
 */
#include "platform/ShellExecute.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

extern char** environ;

namespace plat {

namespace {

// Splits on spaces and tabs outside double quotes and drops the quotes themselves; a quoted empty
// pair still yields an empty argument, e.g. a "b c" "" gives a, b c and an empty string.
std::vector<std::string> SplitParameters(std::u16string_view params) {
    std::vector<std::string> out;
    std::u16string cur;
    bool quoted = false, any = false;
    for (char16_t c : params) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (any || !cur.empty()) out.push_back(Utf16ToUtf8(cur));
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.empty()) out.push_back(Utf16ToUtf8(cur));
    return out;
}

}  // namespace

namespace {

bool Spawn(std::u16string_view file, std::u16string_view parameters,
           std::u16string_view directory) {
    std::string path = NativePath(file);
    // Only files the caller may execute are started.
    if (::access(path.c_str(), X_OK) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    std::vector<std::string> args{path};
    for (auto& a : SplitParameters(parameters)) args.push_back(a);
    std::vector<char*> argv;
    // The pointers refer into args, which stays alive until posix_spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir = NativePath(directory);
    // The child changes to the folder before the program starts; an empty folder keeps the
    // caller's.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number instead of setting errno.
        SetLastError(uint32_t(rc));
        return false;
    }
    // Nobody waits for the program; reap it when it ends.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

intptr_t SystemShellExecute(const ShellRequest& request) {
    // A missing file returns 2 with the file-not-found error; every other case returns 42, whether
    // or not Spawn succeeded.
    if (!FileExists(request.file)) {
        SetLastError(kErrorFileNotFound);
        return 2;
    }
    // A file that is there but cannot be started is reported as the system's
    // shell reports a document it has opened: the request was taken.
    Spawn(request.file, request.parameters, request.directory);
    return 42;
}

}  // namespace plat
