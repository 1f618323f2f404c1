#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sim/background_work.h"
#include "base/main_queue.h"
#include "platform/permissions.h"

namespace veranto::sim {

// The simulated authorisation services. A test scripts the status and what the user
// answers at the next system prompt:
//
//   world.location().willAnswer = LocationAuthorizationStatus::denied;  // answer at once
//   world.camera().willAnswer = std::nullopt;     // the prompt stays up ...
//   world.camera().answerPrompt(true);            // ... until the test answers it
//
// By default every prompt is answered "allow". Camera and notification answers arrive on
// a background thread, as the real services answer on system queues; location changes
// are reported to each manager's delegate on a later turn of the main queue.

class SimLocationManager;

class SimLocationServices final : public platform::LocationServices,
                                  public std::enable_shared_from_this<SimLocationServices> {
 public:
  using Status = platform::LocationAuthorizationStatus;

  explicit SimLocationServices(std::shared_ptr<base::MainQueue> mainQueue)
      : mainQueue_(std::move(mainQueue)) {}

  bool locationServicesEnabled() const override { return servicesEnabled; }
  std::shared_ptr<platform::LocationManager> makeLocationManager() override;

  Status status() const { return status_; }
  // A new status; every manager reports the change when it differs from the old one.
  void setStatus(Status status);
  // An authorisation change report to every manager without a new status.
  void reportChange();

  // What the user picks at the next prompt; none keeps the prompt up.
  std::optional<Status> willAnswer = Status::authorizedWhenInUse;
  bool isPromptShowing() const { return promptShowing_; }
  // Answers the prompt that is up (the status changes on a later turn); false if none.
  bool answerPrompt(Status answer);

  bool servicesEnabled = true;
  int whenInUseRequests = 0;
  int managersMade = 0;

 private:
  friend class SimLocationManager;
  void showPrompt();

  std::shared_ptr<base::MainQueue> mainQueue_;
  Status status_ = Status::notDetermined;
  bool promptShowing_ = false;
  std::vector<std::weak_ptr<SimLocationManager>> managers_;
};

class SimLocationManager final : public platform::LocationManager,
                                 public std::enable_shared_from_this<SimLocationManager> {
 public:
  SimLocationManager(std::weak_ptr<SimLocationServices> services,
                     std::shared_ptr<base::MainQueue> mainQueue)
      : services_(std::move(services)), mainQueue_(std::move(mainQueue)) {}

  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override;
  platform::LocationAuthorizationStatus authorizationStatus() const override;
  void requestWhenInUseAuthorization() override;

  // Posts one authorisation change report to the delegate.
  void reportChange();
  int reportsDelivered = 0;

 private:
  std::weak_ptr<SimLocationServices> services_;
  std::shared_ptr<base::MainQueue> mainQueue_;
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};

class SimCamera final : public platform::CameraAuthorization {
 public:
  using Status = platform::CameraAuthorizationStatus;

  explicit SimCamera(BackgroundWork& background) : background_(background) {}
  Status authorizationStatus() const override { return status; }
  void requestAccess(std::function<void(bool granted)> completion) override;

  // Answers every request waiting at the prompt; false if none.
  bool answerPrompt(bool allow);
  bool isPromptShowing() const { return !waiting_.empty(); }

  Status status = Status::notDetermined;
  // What the user picks at the next prompt (true: allow); none keeps the prompt up.
  std::optional<bool> willAnswer = true;
  int requests = 0;

 private:
  BackgroundWork& background_;
  std::vector<std::function<void(bool)>> waiting_;
};

class SimNotifications final : public platform::NotificationAuthorization {
 public:
  explicit SimNotifications(BackgroundWork& background) : background_(background) {}
  void getNotificationSettings(
      std::function<void(platform::NotificationSettings)> completion) override;
  void requestAuthorization(
      unsigned options,
      std::function<void(bool granted, std::optional<std::string> error)> completion) override;

  bool answerPrompt(bool allow);
  bool isPromptShowing() const { return !waiting_.empty(); }

  // The raw authorisation status: 0 not determined, 1 denied, 2 authorised, 3 provisional,
  // 4 ephemeral (any other number is possible too).
  int status = 0;
  std::optional<bool> willAnswer = true;
  // The error the next answers carry.
  std::optional<std::string> answerError;
  std::vector<unsigned> requestedOptions;
  int settingsReads = 0;

 private:
  using Completion = std::function<void(bool, std::optional<std::string>)>;
  void answer(Completion completion);

  BackgroundWork& background_;
  std::vector<Completion> waiting_;
};

}  // namespace veranto::sim
