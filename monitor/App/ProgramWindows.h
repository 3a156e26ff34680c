// The windows the monitor window of the program creates: the login window and
// the address book window, as factories (the start-up's default).
#pragma once

#include "monitor/Contracts/MonitorLink.h"

MonitorWindowFactories ProgramWindows();
