#include "app/screens/permissions_view_controller.h"

#include "app/support/app_router.h"
#include "app/support/prefs.h"

namespace veranto::app {

void PermissionsViewController::proceed() {
  if (advanced_) return;
  advanced_ = true;
  Prefs::setBool(Prefs::kPermissionsDone, true);
  auto& router = AppRouter::shared();
  router.setRoot(router.entry(), true);
}

}  // namespace veranto::app
