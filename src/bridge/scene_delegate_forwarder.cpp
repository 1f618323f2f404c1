#include "bridge/scene_delegate_forwarder.h"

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
                                              const platform::SceneConnectionOptions&) {}

void SceneDelegateForwarder::openURLContexts(const std::shared_ptr<platform::Scene>&,
                                             const std::vector<platform::UrlContext>&) {}

void SceneDelegateForwarder::continueUserActivity(const std::shared_ptr<platform::Scene>&,
                                                  const platform::UserActivity&) {}

}  // namespace veranto::bridge
