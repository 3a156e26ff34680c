// QuillnetM-PluginMonitor: the monitor program. It takes no command line. A
// termination request of the system (SIGTERM) ends it as CloseAll does.
#include "monitor/App/ABDlg.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>

#include <thread>

namespace {

// SIGTERM is taken by a thread of its own (sigwait) rather than a handler, so
// that ending the monitor may post to its window and take locks. Blocked here,
// before any other thread exists, it reaches no other thread.
void EndOnTermination(CABDlgApp& app) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    std::thread([&app, term] {
        int sig = 0;
        if (sigwait(&term, &sig) == 0) app.RequestClose();
    }).detach();
}

}  // namespace
#endif

int main() {
    CABDlgApp app;
    app.SetInstallCrashHandler(true);
#if !defined(_WIN32)
    EndOnTermination(app);
#endif
    return app.Run();
}
