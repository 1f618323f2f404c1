#include "app/screens/consent_view_controller.h"

#include "app/screens/permissions_view_controller.h"
#include "app/support/app_router.h"
#include "app/support/prefs.h"

namespace veranto::app {

void ConsentViewController::continueTapped() {
  Prefs::setBool(Prefs::kConsentGiven, true);
  auto& router = AppRouter::shared();
  std::shared_ptr<ui::ViewController> next;
  if (Prefs::boolValue(Prefs::kPermissionsDone)) {
    next = router.entry();
  } else {
    next = std::make_shared<PermissionsViewController>();
  }
  router.setRoot(std::move(next), true);
}

}  // namespace veranto::app
