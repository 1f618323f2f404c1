#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/uuid.h"
#include "platform/observation.h"
#include "platform/path_monitor.h"
#include "platform/serial_queue.h"

namespace veranto::app {

// Whether the device can reach the internet: a live state fed by the path monitor, and a
// synchronous reachability test for when the live state cannot be trusted yet.
//
//   NetworkMonitor::shared().start();
//   auto id = NetworkMonitor::shared().addObserver([](bool online) { ... });  // main thread
//   NetworkMonitor::shared().removeObserver(id);
//   NetworkMonitor::isOnlineNow();
class NetworkMonitor : public std::enable_shared_from_this<NetworkMonitor> {
 public:
  static constexpr const char* kQueueLabel = "com.orvessa.network";

  static NetworkMonitor& shared();
  static void resetShared();  // for tests: the next shared() makes a fresh monitor

  NetworkMonitor();
  ~NetworkMonitor();
  NetworkMonitor(const NetworkMonitor&) = delete;
  NetworkMonitor& operator=(const NetworkMonitor&) = delete;

  // Starts the path monitor once; later calls do nothing.
  void start();
  bool isOnline() const { return isOnline_; }
  const std::string& connectionLabel() const { return connectionLabel_; }

  // Calls `callback` at once with the current flag, then on the main thread after every
  // path update (also unchanged ones). Starts the monitor.
  base::Uuid addObserver(const std::function<void(bool online)>& callback);
  void removeObserver(const base::Uuid& id);
  // Calls `callback` on the main thread after every later path update, not at once, until
  // the observation ends (which may outlive the monitor). Starts the monitor.
  platform::Observation observeUpdates(std::function<void(bool online)> callback);
  std::size_t observerCount() const { return observers_.size(); }

  // Reachable without a connection being required, for the all-zeros IPv4 address.
  static bool isOnlineNow();
  // The display label of a path: "Wi-Fi", "Mobile data", "Ethernet", "Connected" or
  // "No connection", with " (no internet)" after an interface that has none.
  static std::string labelFor(const platform::NetworkPath& path);

 private:
  void applyUpdate(bool online, std::string label);

  std::shared_ptr<platform::PathMonitor> monitor_;
  std::shared_ptr<platform::SerialQueue> queue_;
  std::map<base::Uuid, std::function<void(bool)>> observers_;
  bool started_ = false;
  bool isOnline_ = false;
  std::string connectionLabel_ = "No connection";
};

}  // namespace veranto::app
