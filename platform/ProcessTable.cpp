/*
 * Processes() returns the installed source, or the operating system's table while the atomic
 * pointer holds null.
 */
#include "platform/ProcessTable.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<ProcessSource*> g_source{nullptr};
}

ProcessSource& Processes() {
    ProcessSource* s = g_source.load();
    return s ? *s : RealProcesses();
}

void SetProcessSource(ProcessSource* source) { g_source.store(source); }

}  // namespace plat
