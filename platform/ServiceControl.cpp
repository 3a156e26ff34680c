/*
 * ServiceManager() returns the installed manager, or the real one while the atomic pointer is
 * null; storing null restores it.
 */
#include "platform/ServiceControl.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<ServiceControlManager*> g_manager{nullptr};
}  // namespace

ServiceControlManager& ServiceManager() {
    ServiceControlManager* m = g_manager.load();
    return m ? *m : RealServiceControlManager();
}

void SetServiceControlManager(ServiceControlManager* manager) { g_manager.store(manager); }

}  // namespace plat
