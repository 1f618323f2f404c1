/*
 * Turns the application's remote-notification callbacks into posts on the platform's notification
 * centre, so that receivers need no reference to this class, and names SceneDelegate as the
 * delegate for each connecting scene. Its methods keep no state between calls.
 */
#include "app/delegates/app_delegate.h"

#include "app/delegates/scene_delegate.h"
#include "bridge/remote_notifications.h"
#include "platform/platform.h"

namespace veranto::app {
namespace {
platform::NotificationCenter& center() {
  return *platform::Platform::current().notificationCenter;
}
}  // namespace

void AppDelegate::didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken) {
  center().post(bridge::kDidRegisterForRemoteNotifications, deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::string& error) {
  center().post(bridge::kDidFailToRegisterForRemoteNotifications, error);
}

void AppDelegate::didReceiveRemoteNotification(
    const RemoteNotificationPayload& payload,
    const std::function<void(BackgroundFetchResult)>& completion) {
  center().post(kDidReceiveRemoteNotification, payload);
  // Runs as soon as post returns, with newData whatever the payload held; an empty function is
  // skipped because calling it would throw.
  if (completion) completion(BackgroundFetchResult::newData);
}

SceneConfiguration AppDelegate::configurationForConnecting(const platform::SceneSession& session) {
  return SceneConfiguration{"Default Configuration", session.role,
                            [] { return std::make_shared<SceneDelegate>(); }};
}

}  // namespace veranto::app
