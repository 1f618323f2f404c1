/*
 * Discards the shared service objects and the web view preload together; a reference taken earlier
 * from a shared() must not be used afterwards.
 */
#include "app/services/singletons.h"

#include "app/services/app_router.h"
#include "app/services/network_monitor.h"
#include "app/services/permission_centre.h"
#include "app/update/update_checker.h"
#include "bridge/web_view_preload.h"

namespace veranto::app {

void resetSingletons() {
  AppRouter::resetShared();
  NetworkMonitor::resetShared();
  PermissionCentre::resetShared();
  UpdateChecker::resetShared();
  bridge::WebViewPreload::drop();
}

}  // namespace veranto::app
