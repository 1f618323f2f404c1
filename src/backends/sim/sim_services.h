#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "backends/sim/background_work.h"
#include "backends/sim/sim_main_queue.h"
#include "platform/platform.h"

namespace veranto::sim {

// Wall clock = an adjustable base + the main queue's virtual time.
class SimClock final : public base::Clock {
 public:
  explicit SimClock(const SimMainQueue& queue, double start = 1'800'000'000.0)
      : queue_(queue), base_(start) {}
  double now() const override { return base_ + queue_.now(); }
  // Sets the wall clock (forwards or back) without moving virtual time.
  void set(double wallSeconds) { base_ = wallSeconds - queue_.now(); }

 private:
  const SimMainQueue& queue_;
  double base_;
};

// The defaults store in memory. A value of another type reads as absent.
class MemoryKeyValueStore final : public platform::KeyValueStore {
 public:
  using Value = std::variant<bool, double, std::string>;
  std::optional<bool> boolValue(const std::string& key) const override;
  void setBool(const std::string& key, bool value) override { values[key] = value; }
  std::optional<double> doubleValue(const std::string& key) const override;
  void setDouble(const std::string& key, double value) override { values[key] = value; }

  std::map<std::string, Value> values;
};

// Paths delivered by the test, on the queue the monitor was started on.
class SimPathMonitor final : public platform::PathMonitor {
 public:
  void setUpdateHandler(std::function<void(const platform::NetworkPath&)> handler) override {
    handler_ = std::move(handler);
  }
  void start(std::shared_ptr<platform::SerialQueue> queue) override {
    ++startCount;
    queue_ = std::move(queue);
  }
  // Hands the path to the update handler on the monitor's queue; false if not started.
  bool deliver(const platform::NetworkPath& path);

  int startCount = 0;
  const std::shared_ptr<platform::SerialQueue>& queue() const { return queue_; }

 private:
  std::function<void(const platform::NetworkPath&)> handler_;
  std::shared_ptr<platform::SerialQueue> queue_;
};

class SimReachability final : public platform::Reachability {
 public:
  std::unique_ptr<platform::ReachabilityReference> makeReference(
      const platform::SocketAddressIPv4& address) override;

  // None: the flags cannot be read.
  std::optional<std::uint32_t> flags = 0;
  bool referenceFails = false;
  std::vector<platform::SocketAddressIPv4> addressesAsked;
};

// Requests are recorded; the test answers them, and the answer arrives on another thread.
class SimHttpClient final : public platform::HttpClient {
 public:
  explicit SimHttpClient(BackgroundWork& background) : background_(background) {}
  void send(platform::HttpRequest request,
            std::function<void(platform::HttpReply)> completion) override;

  struct Pending {
    platform::HttpRequest request;
    std::function<void(platform::HttpReply)> completion;
  };
  const std::vector<platform::HttpRequest>& requests() const { return requests_; }
  std::size_t pendingCount() const { return pending_.size(); }
  // Answers the oldest pending request; false when none is pending.
  bool reply(platform::HttpReply reply);
  // When set, every request is answered at once with this function's reply.
  std::function<platform::HttpReply(const platform::HttpRequest&)> autoReply;

 private:
  BackgroundWork& background_;
  std::vector<platform::HttpRequest> requests_;
  std::vector<Pending> pending_;
};

class SimDevice final : public platform::Device {
 public:
  std::array<char, 256> machineIdentifier() const override { return machine; }
  std::string modelName() const override { return model; }
  std::string systemName() const override { return name; }
  std::string systemVersion() const override { return version; }
  platform::DeviceKind kind() const override { return deviceKind; }
  void setBatteryMonitoringEnabled(bool enabled) override { batteryMonitoring = enabled; }
  float batteryLevel() const override { return level; }
  platform::BatteryState batteryState() const override { return state; }

  void setMachine(const std::string& identifier);

  std::array<char, 256> machine{};
  std::string model = "iPhone";
  std::string name = "iOS";
  std::string version = "17.4";
  platform::DeviceKind deviceKind = platform::DeviceKind::phone;
  bool batteryMonitoring = false;
  float level = -1.0f;
  platform::BatteryState state = platform::BatteryState::unknown;
};

class SimSystem final : public platform::SystemServices {
 public:
  void openURL(const base::Url& url) override { openedURLs.push_back(url.string()); }
  std::string openSettingsURLString() const override { return settingsURL; }
  void playLightImpactHaptic() override { ++haptics; }

  std::string settingsURL = "app-settings:";
  std::vector<std::string> openedURLs;
  int haptics = 0;
};

}  // namespace veranto::sim
