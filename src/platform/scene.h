#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/url.h"

// Stands for: UIScene, UISceneSession, UIOpenURLContext and NSUserActivity.

namespace veranto::platform {

// A scene of the application (a window scene on the desktop and the phone). Window
// scenes are ui::WindowScene; any other scene is plain.
class Scene {
 public:
  virtual ~Scene() = default;
  virtual bool isWindowScene() const { return false; }
};

struct SceneSession {
  std::string role = "UIWindowSceneSessionRoleApplication";
};

struct UrlContext {
  base::Url url;
};

struct UserActivity {
  std::string activityType;
  std::optional<base::Url> webpageURL;
};

struct SceneConnectionOptions {
  std::vector<UrlContext> urlContexts;
  std::optional<UserActivity> userActivity;
};

}  // namespace veranto::platform
