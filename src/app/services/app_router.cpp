/*
 * Decides which screen is the window's root and puts it there. Stored flags and the network state
 * give a Destination, make() turns that into a new controller, and setRoot shows it in the window
 * passed to install(), which therefore has to run first. splashAppeared and afterSplash bracket
 * the splash: in between, splashWaiting_ permits a store page to be preloaded for the screen that
 * follows.
 */
#include "app/services/app_router.h"

#include "app/screens/consent_view_controller.h"
#include "app/screens/offline_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "app/services/network_monitor.h"
#include "app/services/prefs.h"
#include "base/type_name.h"
#include "bridge/web_view_preload.h"
#include "platform/debug_log.h"
#include "platform/platform.h"

namespace veranto::app {
namespace {
// Held by pointer so that resetShared() can destroy the router and the next shared() can build a
// fresh one. A reference obtained before a reset dangles afterwards.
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
  // Held weakly: once the window is gone, setRoot does nothing.
  window_ = window;
  NetworkMonitor::shared().start();
}

void AppRouter::setRoot(std::shared_ptr<ui::ViewController> controller, bool animated) {
  auto window = window_.lock();
  if (!window || !controller) return;
  // typeid applied to this reference yields the object's run-time class, so the log names the
  // concrete screen rather than ui::ViewController.
  const ui::ViewController& shown = *controller;
  platform::debugLog([&] { return "screen " + base::shortTypeName(typeid(shown)); });
  // The transition shows the new screen fully laid out.
  controller->view()->layoutIfNeeded();
  // The first root has no predecessor to animate from and is set directly, even when animated is
  // true.
  if (animated && window->rootViewController()) {
    window->transition(kTransitionDuration, kTransitionOptions,
                       [&] { window->setRootViewController(controller); });
  } else {
    window->setRootViewController(std::move(controller));
  }
}

namespace {
std::shared_ptr<ui::ViewController> make(AppRouter::Destination destination) {
  switch (destination) {
    case AppRouter::Destination::consent:
      return std::make_shared<ConsentViewController>(false);
    case AppRouter::Destination::permissions:
      return std::make_shared<PermissionsViewController>();
    case AppRouter::Destination::store:
      return std::make_shared<StoreViewController>();
    case AppRouter::Destination::offline:
      break;
  }
  return std::make_shared<OfflineViewController>();
}
}  // namespace

std::shared_ptr<ui::ViewController> AppRouter::afterSplash() {
  // Cleared first, so a preload callback that runs after this point returns null instead of
  // loading a page.
  splashWaiting_ = false;
  // Worked out anew, since the answer may differ from the one splashAppeared got: if the network
  // has dropped and no store page was ever recorded, a preload begun for the store is discarded
  // here and the offline screen is made.
  const auto destination = afterSplashDestination();
  // The store screen made below adopts the preloaded web view; any other leaves it.
  if (destination != Destination::store) bridge::WebViewPreload::drop();
  // As entry() does when the flags lead there.
  if (destination == Destination::store || destination == Destination::offline) {
    NetworkMonitor::shared().start();
  }
  return make(destination);
}

std::shared_ptr<ui::ViewController> AppRouter::entry() {
  NetworkMonitor::shared().start();
  return make(entryDestination());
}

AppRouter::Destination AppRouter::afterSplashDestination() const {
  // Consent always comes first, whatever else is stored.
  if (!Prefs::boolValue(Prefs::kConsentGiven)) return Destination::consent;
  // With consent given but permissions not done, the permissions screen follows even without a
  // network; connectivity matters only once both flags are set.
  if (Prefs::boolValue(Prefs::kPermissionsDone)) return entryDestination();
  return Destination::permissions;
}

AppRouter::Destination AppRouter::entryDestination() const {
  // Any one of the three is enough. kStoreLoaded, written by the store screen at its first
  // storefront page, leads back to the store even with no connection.
  if (NetworkMonitor::shared().isOnline() || NetworkMonitor::isOnlineNow() ||
      Prefs::boolValue(Prefs::kStoreLoaded)) {
    return Destination::store;
  }
  return Destination::offline;
}

void AppRouter::splashAppeared() {
  splashWaiting_ = true;
  const auto& expect = platform::Platform::current().expectWebView;
  if (!expect || afterSplashDestination() != Destination::store) return;
  // Captures nothing and looks the router up when it runs, so it stays valid if resetShared() has
  // replaced the router by then.
  expect([]() -> std::shared_ptr<platform::WebViewEngine> {
    // Too late once the splash has handed over (or the app has started anew).
    if (!AppRouter::shared().splashWaiting_) return nullptr;
    return StoreViewController::preload();
  });
}

}  // namespace veranto::app
