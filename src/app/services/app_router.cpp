#include "app/services/app_router.h"

#include "app/screens/consent_view_controller.h"
#include "app/screens/offline_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "app/services/network_monitor.h"
#include "app/services/prefs.h"

namespace veranto::app {
namespace {
std::unique_ptr<AppRouter>& instance() {
  static std::unique_ptr<AppRouter> router;
  return router;
}
}  // namespace

AppRouter& AppRouter::shared() {
  auto& router = instance();
  if (!router) router = std::make_unique<AppRouter>();
  return *router;
}

void AppRouter::resetShared() {
  instance().reset();
}

void AppRouter::install(const std::shared_ptr<ui::Window>& window) {
  window_ = window;
  NetworkMonitor::shared().start();
}

void AppRouter::setRoot(std::shared_ptr<ui::ViewController> controller, bool animated) {
  auto window = window_.lock();
  if (!window || !controller) return;
  // The transition shows the new screen fully laid out.
  controller->view()->layoutIfNeeded();
  if (animated && window->rootViewController()) {
    window->transition(kTransitionDuration, kTransitionOptions,
                       [&] { window->setRootViewController(controller); });
  } else {
    window->setRootViewController(std::move(controller));
  }
}

std::shared_ptr<ui::ViewController> AppRouter::afterSplash() {
  if (!Prefs::boolValue(Prefs::kConsentGiven)) {
    return std::make_shared<ConsentViewController>(false);
  }
  if (Prefs::boolValue(Prefs::kPermissionsDone)) return entry();
  return std::make_shared<PermissionsViewController>();
}

std::shared_ptr<ui::ViewController> AppRouter::entry() {
  auto& monitor = NetworkMonitor::shared();
  monitor.start();
  if (monitor.isOnline() || NetworkMonitor::isOnlineNow() ||
      Prefs::boolValue(Prefs::kStoreLoaded)) {
    return std::make_shared<StoreViewController>();
  }
  return std::make_shared<OfflineViewController>();
}

}  // namespace veranto::app
