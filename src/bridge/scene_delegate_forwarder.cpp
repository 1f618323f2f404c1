#include "bridge/scene_delegate_forwarder.h"

#include "bridge/bridge_view_controller.h"

namespace veranto::bridge {
namespace {
std::shared_ptr<SceneDelegateForwarder>& instance() {
  static std::shared_ptr<SceneDelegateForwarder> forwarder;
  return forwarder;
}
}  // namespace

SceneDelegateForwarder& SceneDelegateForwarder::shared() {
  auto& forwarder = instance();
  if (!forwarder) forwarder = std::make_shared<SceneDelegateForwarder>();
  return *forwarder;
}

void SceneDelegateForwarder::installShared(std::shared_ptr<SceneDelegateForwarder> forwarder) {
  instance() = std::move(forwarder);
}

void SceneDelegateForwarder::sceneWillConnect(const std::shared_ptr<platform::Scene>&,
                                              const platform::SceneSession&,
                                              const platform::SceneConnectionOptions& options) {
  // A launch through a URL: the same rule as a URL opened later. (While the launch screen
  // shows there is no bridge screen yet, so the URL is dropped.)
  showOpenedURLs(options.urlContexts);
}

void SceneDelegateForwarder::openURLContexts(const std::shared_ptr<platform::Scene>&,
                                             const std::vector<platform::UrlContext>& contexts) {
  showOpenedURLs(contexts);
}

void SceneDelegateForwarder::showOpenedURLs(const std::vector<platform::UrlContext>& contexts) {
  if (contexts.empty()) return;
  auto controller = BridgeViewController::current();
  if (!controller) return;
  // The first URL the screen accepts is shown; loading more would only supersede it.
  for (const auto& context : contexts) {
    if (controller->openURL(context.url)) return;
  }
}

void SceneDelegateForwarder::continueUserActivity(const std::shared_ptr<platform::Scene>&,
                                                  const platform::UserActivity&) {}

}  // namespace veranto::bridge
