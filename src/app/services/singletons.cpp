#include "app/services/singletons.h"

#include "app/services/app_router.h"
#include "app/services/network_monitor.h"
#include "app/services/permission_centre.h"
#include "app/update/update_checker.h"

namespace veranto::app {

void resetSingletons() {
  AppRouter::resetShared();
  NetworkMonitor::resetShared();
  PermissionCentre::resetShared();
  UpdateChecker::resetShared();
}

}  // namespace veranto::app
