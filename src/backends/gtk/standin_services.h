#pragma once

// Stand-ins for the desktop services that arrive with the next desktop issue (the live
// network monitor, the permission prompts with their record and Settings page, the device
// facts) and with the services that land separately (the defaults file, the HTTP client).
// Each one is simple and honest about what it does; desktop_platform.cpp is the only
// place that uses them, so replacing one is a one-line change there.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "base/main_queue.h"
#include "platform/device.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "platform/path_monitor.h"
#include "platform/permissions.h"
#include "platform/reachability.h"

namespace veranto::gtk::standin {

// True when the kernel's IPv4 routing table has a default route that is up.
bool hasDefaultRoute();

// The defaults in memory: every launch is a fresh installation.
class MemoryDefaults final : public platform::KeyValueStore {
 public:
  std::optional<bool> boolValue(const std::string& key) const override;
  void setBool(const std::string& key, bool value) override { values_[key] = value; }
  std::optional<double> doubleValue(const std::string& key) const override;
  void setDouble(const std::string& key, double value) override { values_[key] = value; }

 private:
  std::map<std::string, std::variant<bool, double>> values_;
};

// Reports one path when started, from the routing table; no updates afterwards.
class RouteTablePathMonitor final : public platform::PathMonitor {
 public:
  void setUpdateHandler(std::function<void(const platform::NetworkPath&)> handler) override;
  void start(std::shared_ptr<platform::SerialQueue> queue) override;

 private:
  std::shared_ptr<std::function<void(const platform::NetworkPath&)>> handler_ =
      std::make_shared<std::function<void(const platform::NetworkPath&)>>();
};

// Reachable exactly when a default route exists now.
class RouteTableReachability final : public platform::Reachability {
 public:
  std::unique_ptr<platform::ReachabilityReference> makeReference(
      const platform::SocketAddressIPv4& address) override;
};

// Fails every request at once with a transport error.
class NoHttpClient final : public platform::HttpClient {
 public:
  void send(platform::HttpRequest request,
            std::function<void(platform::HttpReply)> completion) override;
};

// uname's machine, "Linux computer", /etc/os-release's VERSION_ID; no battery.
class BasicDevice final : public platform::Device {
 public:
  std::array<char, 256> machineIdentifier() const override;
  std::string modelName() const override { return "Linux computer"; }
  std::string systemVersion() const override;
  void setBatteryMonitoringEnabled(bool) override {}
  float batteryLevel() const override { return -1.0f; }
  platform::BatteryState batteryState() const override { return platform::BatteryState::unknown; }
};

// Permissions that start undetermined and are granted when asked, without a prompt.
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
