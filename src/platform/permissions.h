#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Stands for: CoreLocation, AVFoundation and UserNotifications on the phone; desktop prompts and a
// permission record.

namespace veranto::platform {

// The raw values are the phone platform's published enumerations.
enum class LocationAuthorizationStatus : int {
  notDetermined = 0,
  restricted = 1,
  denied = 2,
  authorizedAlways = 3,
  authorizedWhenInUse = 4,
};

enum class CameraAuthorizationStatus : int {
  notDetermined = 0,
  restricted = 1,
  denied = 2,
  authorized = 3,
};

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // On the thread that created the manager (the main thread).
  virtual void locationManagerDidChangeAuthorization(LocationManager& manager) = 0;
};

// CLLocationManager: reports one authorisation change to its delegate when it is made
// (once a delegate is set) and one at every change afterwards.
class LocationManager {
 public:
  virtual ~LocationManager() = default;
  virtual void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) = 0;
  virtual LocationAuthorizationStatus authorizationStatus() const = 0;
  // Shows the system prompt when the status is not determined; the answer arrives later as
  // an authorisation change.
  virtual void requestWhenInUseAuthorization() = 0;
};

class LocationServices {
 public:
  virtual ~LocationServices() = default;
  // Whether location services are on for the whole device, synchronously.
  virtual bool locationServicesEnabled() const = 0;
  virtual std::shared_ptr<LocationManager> makeLocationManager() = 0;
};

// AVCaptureDevice authorisation for video.
class CameraAuthorization {
 public:
  virtual ~CameraAuthorization() = default;
  virtual CameraAuthorizationStatus authorizationStatus() const = 0;
  // Prompts when not determined, otherwise answers at once; calls back once, on any thread.
  virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
};

// The notification settings' authorisation status as a raw value: 0 not determined,
// 1 denied, 2 authorised, 3 provisional, 4 ephemeral; other values may appear.
struct NotificationSettings {
  int authorizationStatus = 0;
};

inline constexpr unsigned kNotificationOptionBadge = 1;
inline constexpr unsigned kNotificationOptionSound = 2;
inline constexpr unsigned kNotificationOptionAlert = 4;

// UNUserNotificationCenter.
class NotificationAuthorization {
 public:
  virtual ~NotificationAuthorization() = default;
  // Calls back once, on any thread.
  virtual void getNotificationSettings(std::function<void(NotificationSettings)> completion) = 0;
  // Prompts when not determined, otherwise answers at once; calls back once, on any thread.
  virtual void requestAuthorization(
      unsigned options,
      std::function<void(bool granted, std::optional<std::string> error)> completion) = 0;
};

}  // namespace veranto::platform
