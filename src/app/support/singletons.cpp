#include "app/support/singletons.h"

#include "app/support/app_router.h"
#include "app/support/network_monitor.h"

namespace veranto::app {

void resetSingletons() {
  AppRouter::resetShared();
  NetworkMonitor::resetShared();
}

}  // namespace veranto::app
