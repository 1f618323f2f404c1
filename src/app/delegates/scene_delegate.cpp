/*
 * Sets up the window when a scene connects and passes scene events on to the bridge's forwarder.
 * Opened URLs take two paths: the forwarder gets the full list, and the router is also handed one
 * store page while no bridge view controller exists. On connecting, the window goes to the router
 * first, then gets its root and is shown.
 */
#include "app/delegates/scene_delegate.h"

#include "app/components/brand.h"
#include "app/screens/splash_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/page_classification.h"
#include "bridge/bridge_view_controller.h"
#include "bridge/scene_delegate_forwarder.h"
#include "platform/debug_log.h"
#include "ui/window_scene.h"

namespace veranto::app {
namespace {
// Until a store screen exists the bridge has nowhere to show an opened URL: the router
// keeps the first storefront page among them for the store screen to come.
void keepForTheStore(const std::vector<platform::UrlContext>& contexts) {
  if (bridge::BridgeViewController::current()) return;
  for (const auto& context : contexts) {
    if (isOpenableStoreURL(context.url)) {
      AppRouter::shared().keepOpenedURL(context.url);
      // One page is enough: given a foreign URL, store page A and store page B, A is kept and B is
      // not looked at.
      return;
    }
  }
}
}  // namespace

void SceneDelegate::sceneWillConnect(const std::shared_ptr<platform::Scene>& scene,
                                     const platform::SceneSession& session,
                                     const platform::SceneConnectionOptions& options) {
  // Must come before the static cast, which does no check of its own. A null scene or one of
  // another kind leaves `window` unset and reaches neither the router nor the forwarder.
  if (!scene || !scene->isWindowScene()) return;
  auto windowScene = std::static_pointer_cast<ui::WindowScene>(scene);
  auto made = std::make_shared<ui::Window>(windowScene);
  made->setBackgroundColor(base::Color::white());
  made->setAccentColor(Brand::indigo);
  window = made;
  AppRouter::shared().install(window);
  platform::debugLog([] { return std::string("screen SplashViewController"); });
  window->setRootViewController(std::make_shared<SplashViewController>());
  window->makeKeyAndVisible();
  // URLs that came with the connection are in the options; openURLContexts handles those delivered
  // to it separately.
  keepForTheStore(options.urlContexts);
  bridge::SceneDelegateForwarder::shared().sceneWillConnect(scene, session, options);
}

void SceneDelegate::openURLContexts(const std::shared_ptr<platform::Scene>& scene,
                                    const std::vector<platform::UrlContext>& contexts) {
  keepForTheStore(contexts);
  bridge::SceneDelegateForwarder::shared().openURLContexts(scene, contexts);
}

void SceneDelegate::continueUserActivity(const std::shared_ptr<platform::Scene>& scene,
                                         const platform::UserActivity& activity) {
  bridge::SceneDelegateForwarder::shared().continueUserActivity(scene, activity);
}

}  // namespace veranto::app
