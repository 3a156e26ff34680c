/*
 * Copies the argument views into an owned ShellRequest and hands it to the launcher installed
 * through SetShellLauncher, or to SystemShellExecute when none is set. The launcher sits in an
 * atomic, so tests may swap it while other threads start programs.
 */
#include "platform/ShellExecute.h"

#include <atomic>

namespace plat {

namespace {

std::atomic<ShellLauncher> g_launcher{nullptr};

}  // namespace

intptr_t ShellExecute(HWND hwnd, std::u16string_view verb, std::u16string_view file,
                      std::u16string_view parameters, std::u16string_view directory, int show) {
    ShellRequest request{hwnd,
                         std::u16string(verb),
                         std::u16string(file),
                         std::u16string(parameters),
                         std::u16string(directory),
                         show};
    // The launcher is loaded once, so the null test and the call use the same function even if
    // another thread clears it in between.
    const ShellLauncher launcher = g_launcher.load();
    return launcher ? launcher(request) : SystemShellExecute(request);
}

void SetShellLauncher(ShellLauncher launcher) { g_launcher = launcher; }

}  // namespace plat
