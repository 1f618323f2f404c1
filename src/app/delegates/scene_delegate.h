#pragma once

#include <memory>
#include <vector>

#include "platform/scene.h"
#include "ui/window.h"

namespace veranto::app {

// Makes the one window of a window scene, shows the splash screen in it and forwards the
// scene's events to the bridge.
class SceneDelegate {
 public:
  void sceneWillConnect(const std::shared_ptr<platform::Scene>& scene,
                        const platform::SceneSession& session,
                        const platform::SceneConnectionOptions& options);
  void openURLContexts(const std::shared_ptr<platform::Scene>& scene,
                       const std::vector<platform::UrlContext>& contexts);
  void continueUserActivity(const std::shared_ptr<platform::Scene>& scene,
                            const platform::UserActivity& activity);

  // The only strong reference to the window.
  std::shared_ptr<ui::Window> window;
};

}  // namespace veranto::app
