/*
 * Builds a function that answers permission questions from the platform's services without
 * prompting the user. Location and camera are answered before the call returns, notifications
 * later through the main queue. A service that is absent counts as a refusal, and each path
 * through the switch answers and returns, so no question is answered twice.
 */
#include <memory>
#include <utility>

#include "backends/webkit/webkit_module.h"

namespace veranto::webkit {

std::function<void(PagePermission, std::function<void(bool)>)> permissionCheckFromPorts(
    platform::Platform& platform) {
  // One manager for every question: reading its status asks nothing of the user.
  auto manager = std::make_shared<std::shared_ptr<platform::LocationManager>>();
  // The manager sits behind a second shared pointer so that all copies of this std::function see
  // the same one, whichever copy creates it.
  return [&platform, manager](PagePermission kind, std::function<void(bool)> answer) {
    switch (kind) {
      case PagePermission::location: {
        if (!platform.location || !platform.location->locationServicesEnabled()) {
          answer(false);
          return;
        }
        // Made on the first location question that finds services on. If none comes back, the
        // status reads as notDetermined, the answer is false, and the next question tries again.
        if (!*manager) *manager = platform.location->makeLocationManager();
        const auto status = *manager ? (*manager)->authorizationStatus()
                                     : platform::LocationAuthorizationStatus::notDetermined;
        answer(status == platform::LocationAuthorizationStatus::authorizedWhenInUse ||
               status == platform::LocationAuthorizationStatus::authorizedAlways);
        return;
      }
      case PagePermission::camera:
        answer(platform.camera && platform.camera->authorizationStatus() ==
                                      platform::CameraAuthorizationStatus::authorized);
        return;
      case PagePermission::notifications: {
        // The queue is required as well as the service, since without it the answer could not be
        // brought back to the main thread.
        if (!platform.notifications || !platform.mainQueue) {
          answer(false);
          return;
        }
        // The settings arrive on any thread: the answer goes back to the main thread.
        platform.notifications->getNotificationSettings(
            [queue = platform.mainQueue,
             answer = std::move(answer)](platform::NotificationSettings settings) mutable {
              const int status = settings.authorizationStatus;
              const bool granted = status == 2 || status == 3 || status == 4;
              // The answer is moved onward, so this handler can serve only one delivery of the
              // settings. Just the finished yes or no travels with it.
              queue->postFromAnyThread([answer = std::move(answer), granted] { answer(granted); });
            });
        return;
      }
    }
    answer(false);
  };
}

}  // namespace veranto::webkit
