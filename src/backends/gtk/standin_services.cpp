/*
 * Implements location, camera and notification services that grant access without asking the user.
 * A request changes the stored status at once, while the answer is posted to the main queue and
 * arrives as a separate task. Location managers share one status with the services object that
 * makes them.
 */
#include "backends/gtk/standin_services.h"

namespace veranto::gtk::standin {

namespace {
class AllowingLocationManager final : public platform::LocationManager,
                                      public std::enable_shared_from_this<AllowingLocationManager> {
 public:
  AllowingLocationManager(std::shared_ptr<base::MainQueue> queue,
                          std::shared_ptr<platform::LocationAuthorizationStatus> status)
      : queue_(std::move(queue)), status_(std::move(status)) {}

  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override {
    delegate_ = std::move(delegate);
    reportChange();  // a new manager reports its authorisation once
  }
  platform::LocationAuthorizationStatus authorizationStatus() const override { return *status_; }
  void requestWhenInUseAuthorization() override {
    // Only an undecided status changes; later requests do nothing and report nothing. The status
    // is shared with the other managers, but only this one's delegate is told.
    if (*status_ != platform::LocationAuthorizationStatus::notDetermined) return;
    *status_ = platform::LocationAuthorizationStatus::authorizedWhenInUse;
    reportChange();
  }

 private:
  void reportChange() {
    // The task holds the manager weakly, so a manager or delegate that is gone by then is skipped.
    // This needs a manager owned by a shared_ptr, as makeLocationManager() makes it; otherwise the
    // weak pointer is empty and no report arrives.
    queue_->post([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate_.lock())
        delegate->locationManagerDidChangeAuthorization(*self);
    });
  }

  std::shared_ptr<base::MainQueue> queue_;
  std::shared_ptr<platform::LocationAuthorizationStatus> status_;
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};
}  // namespace

std::shared_ptr<platform::LocationManager> AllowingLocationServices::makeLocationManager() {
  return std::make_shared<AllowingLocationManager>(queue_, status_);
}

void AllowingCamera::requestAccess(std::function<void(bool granted)> completion) {
  status_ = platform::CameraAuthorizationStatus::authorized;
  queue_->postFromAnyThread([completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

void AllowingNotifications::getNotificationSettings(
    std::function<void(platform::NotificationSettings)> completion) {
  // The status is copied at the time of the call, so an authorisation requested before the task
  // runs does not change this answer.
  queue_->postFromAnyThread([completion = std::move(completion), status = status_] {
    if (completion) completion(platform::NotificationSettings{status});
  });
}

void AllowingNotifications::requestAuthorization(
    unsigned, std::function<void(bool granted, std::optional<std::string> error)> completion) {
  // Set before the completion is queued, so settings asked for inside it already carry the new
  // status.
  status_ = 2;
  queue_->postFromAnyThread([completion = std::move(completion)] {
    if (completion) completion(true, std::nullopt);
  });
}

}  // namespace veranto::gtk::standin
