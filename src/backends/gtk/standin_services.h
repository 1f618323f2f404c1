#pragma once

// Stand-ins for the desktop permission services (location, camera, notifications) until
// the desktop's own prompts, permission record and Settings page replace them: every
// permission starts undetermined and is granted when asked, without a prompt.
// desktop_platform.cpp is the only place that uses them, so replacing them is a one-line
// change there.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/main_queue.h"
#include "platform/permissions.h"

namespace veranto::gtk::standin {

class AllowingLocationServices final : public platform::LocationServices {
 public:
  explicit AllowingLocationServices(std::shared_ptr<base::MainQueue> queue)
      : queue_(std::move(queue)) {}
  bool locationServicesEnabled() const override { return true; }
  std::shared_ptr<platform::LocationManager> makeLocationManager() override;

 private:
  std::shared_ptr<base::MainQueue> queue_;
  std::shared_ptr<platform::LocationAuthorizationStatus> status_ =
      std::make_shared<platform::LocationAuthorizationStatus>(
          platform::LocationAuthorizationStatus::notDetermined);
};

class AllowingCamera final : public platform::CameraAuthorization {
 public:
  explicit AllowingCamera(std::shared_ptr<base::MainQueue> queue) : queue_(std::move(queue)) {}
  platform::CameraAuthorizationStatus authorizationStatus() const override { return status_; }
  void requestAccess(std::function<void(bool granted)> completion) override;

 private:
  std::shared_ptr<base::MainQueue> queue_;
  platform::CameraAuthorizationStatus status_ = platform::CameraAuthorizationStatus::notDetermined;
};

class AllowingNotifications final : public platform::NotificationAuthorization {
 public:
  explicit AllowingNotifications(std::shared_ptr<base::MainQueue> queue)
      : queue_(std::move(queue)) {}
  void getNotificationSettings(
      std::function<void(platform::NotificationSettings)> completion) override;
  void requestAuthorization(
      unsigned options,
      std::function<void(bool granted, std::optional<std::string> error)> completion) override;

 private:
  std::shared_ptr<base::MainQueue> queue_;
  int status_ = 0;
};

}  // namespace veranto::gtk::standin
