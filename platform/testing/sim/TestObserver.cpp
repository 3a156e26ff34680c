// The simulated desktop keeps the windows played as other programs' and its
// idle turns itself (WindowProcessScope, SetIdleHook): its observer only
// records.
#include "platform/testing/TestObserver.h"

namespace plat::testing {

void TestObserver::Created(HWND) {}

bool TestObserver::Idle() { return true; }

}  // namespace plat::testing
