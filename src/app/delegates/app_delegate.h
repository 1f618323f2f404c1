#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "ui/window.h"

namespace veranto::app {

class SceneDelegate;

struct SceneConfiguration {
  std::string name;
  std::string sessionRole;
  std::function<std::shared_ptr<SceneDelegate>()> makeDelegate;  // the delegate class
};

enum class BackgroundFetchResult { newData, noData, failed };

using RemoteNotificationPayload = std::map<std::string, std::any>;

// Name under which a received remote notification's payload is posted.
inline constexpr const char* kDidReceiveRemoteNotification = "didReceiveRemoteNotification";

// Answers the application's lifecycle events, relays the remote-notification events
// through the notification centre and configures every scene to be served by SceneDelegate.
class AppDelegate {
 public:
  // Creates nothing: the window is made when a scene connects.
  bool didFinishLaunching() { return true; }
  void willResignActive() {}
  void didEnterBackground() {}
  void willEnterForeground() {}
  void didBecomeActive() {}
  void willTerminate() {}

  void didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken);
  void didFailToRegisterForRemoteNotifications(const std::string& error);
  void didReceiveRemoteNotification(const RemoteNotificationPayload& payload,
                                    const std::function<void(BackgroundFetchResult)>& completion);

  SceneConfiguration configurationForConnecting(const platform::SceneSession& session);

  // Never filled: the window belongs to the scene delegate.
  std::shared_ptr<ui::Window> window;
};

}  // namespace veranto::app
