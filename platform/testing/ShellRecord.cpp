// The shell's record (TestDesktop.h): the testing library puts a launcher of
// its own in the system's place, which notes each request and starts the
// program through the system unless a test turned that off.
#include <mutex>
#include <vector>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/ShellExecute.h"
#include "platform/window/TestDesktop.h"

namespace plat {

namespace {

struct ShellRecord {
    std::mutex lock;
    std::vector<ShellLaunch> launches;
    bool starts = true;
};

ShellRecord& Record() {
    static auto* record = new ShellRecord;
    return *record;
}

intptr_t RecordingLauncher(const ShellRequest& request) {
    ShellRecord& record = Record();
    bool starts;
    {
        std::lock_guard<std::mutex> l(record.lock);
        starts = record.starts;
    }
    ShellLaunch launch{request.verb, request.file, request.parameters, request.directory,
                       request.show, false};
    intptr_t code;
    if (starts) {
        code = SystemShellExecute(request);
        launch.started = code > 32 && FileExists(request.file);
    } else if (FileExists(request.file)) {
        code = 42;  // answered as the system would, without starting anything
    } else {
        SetLastError(kErrorFileNotFound);
        code = 2;
    }
    std::lock_guard<std::mutex> l(record.lock);
    record.launches.push_back(std::move(launch));
    return code;
}

const bool g_installed = (SetShellLauncher(RecordingLauncher), true);

}  // namespace

std::vector<ShellLaunch> ShellLaunches() {
    std::lock_guard<std::mutex> l(Record().lock);
    return Record().launches;
}

void ClearShellLaunches() {
    std::lock_guard<std::mutex> l(Record().lock);
    Record().launches.clear();
}

void SetShellStartsPrograms(bool on) {
    std::lock_guard<std::mutex> l(Record().lock);
    Record().starts = on;
}

}  // namespace plat
