#pragma once

#include <memory>
#include <vector>

#include "platform/scene.h"

namespace veranto::bridge {

// The bridge's process-wide receiver of scene events. The scene delegate passes on
// exactly what it received. An opened URL that the current bridge screen accepts
// (BridgeViewController::acceptsOpenedURL) is loaded in its web view; anything else,
// and every continued user activity, is ignored.
class SceneDelegateForwarder {
 public:
  virtual ~SceneDelegateForwarder() = default;

  static SceneDelegateForwarder& shared();
  // Replaces the shared instance (the simulation installs a recording one).
  static void installShared(std::shared_ptr<SceneDelegateForwarder> forwarder);

  virtual void sceneWillConnect(const std::shared_ptr<platform::Scene>& scene,
                                const platform::SceneSession& session,
                                const platform::SceneConnectionOptions& options);
  virtual void openURLContexts(const std::shared_ptr<platform::Scene>& scene,
                               const std::vector<platform::UrlContext>& contexts);
  virtual void continueUserActivity(const std::shared_ptr<platform::Scene>& scene,
                                    const platform::UserActivity& activity);

 private:
  static void showOpenedURLs(const std::vector<platform::UrlContext>& contexts);
};

}  // namespace veranto::bridge
