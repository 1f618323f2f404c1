#include "app/support/singletons.h"

#include "app/support/app_router.h"
#include "app/support/network_monitor.h"
#include "app/support/permission_centre.h"

namespace veranto::app {

void resetSingletons() {
  AppRouter::resetShared();
  NetworkMonitor::resetShared();
  PermissionCentre::resetShared();
}

}  // namespace veranto::app
