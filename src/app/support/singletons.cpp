/*
 * Resets the shared router, network monitor, permission centre and update checker in turn; another
 * singleton needs its own call here.
 */
#include "app/support/singletons.h"

#include "app/support/app_router.h"
#include "app/support/network_monitor.h"
#include "app/support/permission_centre.h"
#include "app/update/update_checker.h"

namespace veranto::app {

void resetSingletons() {
  AppRouter::resetShared();
  NetworkMonitor::resetShared();
  PermissionCentre::resetShared();
  UpdateChecker::resetShared();
}

}  // namespace veranto::app
