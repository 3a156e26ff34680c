// QuillnetM-PluginMonitor: the monitor program. It takes no command line. A
// termination request of the system ends it as CloseAll does.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "monitor/App/ABDlg.h"

int main() {
    // SIGTERM is taken by a thread of its own (sigwait), not by a handler, so
    // that ending the monitor may post to its window and take locks.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);

    CABDlgApp app;
    app.SetInstallCrashHandler(true);
    std::thread([&app, term] {
        int sig = 0;
        if (sigwait(&term, &sig) == 0) app.RequestClose();
    }).detach();
    return app.Run();
}
