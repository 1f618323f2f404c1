/*
 * Answers for three permissions that the system reports in different ways. Location and camera are
 * queried on each call, while the notification state is cached in two flags that refresh() fills.
 * A request goes out to the system, and its answer comes back through the main queue, where the
 * asked flag is recorded before the caller's completion runs. Camera and notification completions
 * travel inside their callbacks; the location completion waits in a member until the delegate
 * method picks it up.
 */
#include "app/services/permission_centre.h"

#include <utility>

#include "app/services/prefs.h"
#include "base/on_main.h"
#include "base/weak.h"
#include "platform/platform.h"

namespace veranto::app {
namespace {

using platform::CameraAuthorizationStatus;
using platform::LocationAuthorizationStatus;

std::shared_ptr<PermissionCentre>& instance() {
  static std::shared_ptr<PermissionCentre> centre;
  return centre;
}

constexpr unsigned kNotificationOptions = platform::kNotificationOptionBadge |
                                          platform::kNotificationOptionSound |
                                          platform::kNotificationOptionAlert;

}  // namespace

PermissionCentre& PermissionCentre::shared() {
  auto& centre = instance();
  if (!centre) centre = make();
  return *centre;
}

void PermissionCentre::resetShared() {
  instance().reset();
}

PermissionCentre::PermissionCentre(Passkey)
    : locationManager_(platform::Platform::current().location->makeLocationManager()) {}

std::shared_ptr<PermissionCentre> PermissionCentre::make() {
  // The delegate is set here and not in the constructor, because no shared_ptr owns the object
  // until construction has finished.
  auto centre = std::make_shared<PermissionCentre>(Passkey{});
  // The manager reports its first authorisation change once it has a delegate.
  centre->locationManager_->setDelegate(centre);
  return centre;
}

bool PermissionCentre::granted(PermissionKind kind) const {
  switch (kind) {
    case PermissionKind::location: {
      const auto status = locationManager_->authorizationStatus();
      return status == LocationAuthorizationStatus::authorizedAlways ||
             status == LocationAuthorizationStatus::authorizedWhenInUse;
    }
    case PermissionKind::camera:
      return platform::Platform::current().camera->authorizationStatus() ==
             CameraAuthorizationStatus::authorized;
    case PermissionKind::notifications:
      return notificationGranted_;
  }
  return false;
}

// Not the opposite of granted(): while a location or camera question is undetermined both return
// false, which means the system can still be asked.
bool PermissionCentre::needsSettings(PermissionKind kind) const {
  switch (kind) {
    case PermissionKind::location: {
      const auto status = locationManager_->authorizationStatus();
      return status == LocationAuthorizationStatus::restricted ||
             status == LocationAuthorizationStatus::denied;
    }
    case PermissionKind::camera: {
      const auto status = platform::Platform::current().camera->authorizationStatus();
      return status == CameraAuthorizationStatus::restricted ||
             status == CameraAuthorizationStatus::denied;
    }
    case PermissionKind::notifications:
      // Stays false until a refresh() has read a denial.
      return notificationDenied_;
  }
  return false;
}

void PermissionCentre::refresh(std::function<void()> completion) {
  auto& platform = platform::Platform::current();
  // The settings arrive on a system queue: nothing is touched there but the hand-over.
  platform.notifications->getNotificationSettings(base::onMain(
      platform.mainQueue,
      base::weakly(this, [completion = std::move(completion)](
                             PermissionCentre& self, platform::NotificationSettings settings) {
        const int status = settings.authorizationStatus;
        // Both flags are rewritten together, so they can't both be true. Status 1 sets only the
        // denied flag and 3 only the granted one; 0 clears both.
        self.notificationGranted_ = status == 2 || status == 3 || status == 4;
        self.notificationDenied_ = status == 1;
        if (completion) completion();
      })));
}

void PermissionCentre::request(PermissionKind kind, std::function<void()> completion) {
  switch (kind) {
    case PermissionKind::location:
      requestLocation(std::move(completion));
      return;
    case PermissionKind::camera:
      requestCamera(std::move(completion));
      return;
    case PermissionKind::notifications:
      requestNotifications(std::move(completion));
      return;
  }
}

void PermissionCentre::requestLocation(std::function<void()> completion) {
  // A decided status is answered at once, because the completion otherwise waits for an
  // authorisation change that may not come.
  if (locationManager_->authorizationStatus() != LocationAuthorizationStatus::notDetermined) {
    if (completion) completion();
    return;
  }
  // A completion still waiting is released without being called.
  locationCompletion_ = std::move(completion);
  // Asked only after the completion is stored, so that an answer finds it in place.
  locationManager_->requestWhenInUseAuthorization();
}

void PermissionCentre::requestCamera(std::function<void()> completion) {
  auto& platform = platform::Platform::current();
  // Asked whatever the status: a decided question is answered at once, without a prompt.
  platform.camera->requestAccess(base::onMain(
      platform.mainQueue,
      base::weakly(this, [completion = std::move(completion)](PermissionCentre&, bool /*granted*/) {
        // Recorded whichever way the answer went: the flag says that the question was put, not
        // that access was granted.
        Prefs::setBool(Prefs::kAskedCamera, true);
        if (completion) completion();
      })));
}

void PermissionCentre::requestNotifications(std::function<void()> completion) {
  auto& platform = platform::Platform::current();
  platform.notifications->requestAuthorization(
      kNotificationOptions,
      base::onMain(platform.mainQueue,
                   base::weakly(this, [completion = std::move(completion)](
                                          PermissionCentre& self, bool /*granted*/,
                                          const std::optional<std::string>& /*error*/) mutable {
                     // The completion runs after two hops to the main queue, one for this answer
                     // and one inside refresh(), so granted() and needsSettings() already reflect
                     // the new settings when it is called. The lambda is mutable so that the
                     // completion can be moved on instead of copied.
                     Prefs::setBool(Prefs::kAskedNotifications, true);
                     // The answer is read back from the system before the caller hears of it.
                     self.refresh(std::move(completion));
                   })));
}

void PermissionCentre::locationManagerDidChangeAuthorization(platform::LocationManager&) {
  auto& platform = platform::Platform::current();
  // With location services off a not-determined status cannot change: not an answer.
  if (!platform.location->locationServicesEnabled() &&
      locationManager_->authorizationStatus() == LocationAuthorizationStatus::notDetermined) {
    return;
  }
  // Posted even if already on the main thread, so the completion runs on a later turn. Without a
  // waiting completion only the flag is written.
  platform.mainQueue->post(base::weakly(this, [](PermissionCentre& self) {
    Prefs::setBool(Prefs::kAskedLocation, true);
    // The member is emptied before the call, so a completion that starts another location request
    // can store a new one, and a later authorisation change does not repeat the old one.
    auto callback = std::exchange(self.locationCompletion_, nullptr);
    if (callback) callback();
  }));
}

void PermissionCentre::openSettings() {
  auto& platform = platform::Platform::current();
  auto url = base::Url::parse(platform.system->openSettingsURLString());
  if (!url) return;
  // The task captures what it needs and not the centre, so it doesn't depend on the centre still
  // existing.
  platform.mainQueue->post([system = platform.system, url = *url] { system->openURL(url); });
}

}  // namespace veranto::app
