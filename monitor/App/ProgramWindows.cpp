// The windows the monitor window makes in the program: the login window and
// the address book window.
#include "monitor/App/MonitorLink.h"

MonitorWindowFactories ProgramWindows() {
    MonitorWindowFactories windows;
    return windows;
}
