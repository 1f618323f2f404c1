/*
 * Keeps the online flag and the connection label current from path updates and tells the
 * registered observers. An update arrives on the serial queue, is reduced there to a bool and a
 * label, and hops to the main queue, where applyUpdate() stores both before it calls anyone. The
 * observers and the state have no lock, so they belong to the main thread. isOnlineNow() stands
 * apart: it asks the system directly and uses none of this state.
 */
#include "app/services/network_monitor.h"

#include <vector>

#include "base/on_main.h"
#include "base/weak.h"
#include "platform/platform.h"

namespace veranto::app {
namespace {
std::shared_ptr<NetworkMonitor>& instance() {
  static std::shared_ptr<NetworkMonitor> monitor;
  return monitor;
}
}  // namespace

NetworkMonitor& NetworkMonitor::shared() {
  auto& monitor = instance();
  // Must be owned by a shared_ptr: weak_from_this() yields an empty pointer otherwise.
  if (!monitor) monitor = std::make_shared<NetworkMonitor>();
  return *monitor;
}

void NetworkMonitor::resetShared() {
  instance().reset();
}

NetworkMonitor::NetworkMonitor() {
  auto& platform = platform::Platform::current();
  monitor_ = platform.makePathMonitor();
  queue_ = platform.makeSerialQueue(kQueueLabel);
}

NetworkMonitor::~NetworkMonitor() {
  // The path monitor's handler holds this object only weakly; clearing it stops updates.
  if (monitor_) monitor_->setUpdateHandler(nullptr);
}

void NetworkMonitor::start() {
  if (started_) return;
  started_ = true;
  auto& mainQueue = platform::Platform::current().mainQueue;
  auto hop = base::onMain(
      mainQueue, base::weakly(this, [](NetworkMonitor& self, bool online, std::string label) {
        self.applyUpdate(online, std::move(label));
      }));
  // Runs on the serial queue: compute into local values, then hand them to the main queue.
  monitor_->setUpdateHandler([hop = std::move(hop)](const platform::NetworkPath& path) {
    hop(path.satisfied, labelFor(path));
  });
  monitor_->start(queue_);
}

// Wi-Fi wins over mobile data, and mobile data over Ethernet, when a path uses several. An
// unsatisfied Wi-Fi path gives "Wi-Fi (no internet)"; an unsatisfied path with none of the three
// stays plain "No connection".
std::string NetworkMonitor::labelFor(const platform::NetworkPath& path) {
  using platform::InterfaceType;
  const bool online = path.satisfied;
  std::string label;
  if (path.usesInterfaceType(InterfaceType::wifi)) {
    label = "Wi-Fi";
  } else if (path.usesInterfaceType(InterfaceType::cellular)) {
    label = "Mobile data";
  } else if (path.usesInterfaceType(InterfaceType::wiredEthernet)) {
    label = "Ethernet";
  } else {
    label = online ? "Connected" : "No connection";
  }
  if (!online && label != "No connection") label += " (no internet)";
  return label;
}

void NetworkMonitor::applyUpdate(bool online, std::string label) {
  isOnline_ = online;
  connectionLabel_ = std::move(label);
  // Observers may add or remove registrations while being called.
  std::vector<base::Uuid> ids;
  ids.reserve(observers_.size());
  for (const auto& [id, callback] : observers_)
    ids.push_back(id);
  // Walks the copied ids: an observer removed by an earlier callback is skipped, and one added
  // meanwhile waits for the next update.
  for (const auto& id : ids) {
    auto it = observers_.find(id);
    if (it == observers_.end()) continue;
    // Called through a copy, since a callback that removes its own registration would otherwise
    // destroy itself while running.
    auto callback = it->second;
    callback(online);
  }
}

base::Uuid NetworkMonitor::addObserver(const std::function<void(bool)>& callback) {
  base::Uuid id = base::Uuid::random();
  observers_[id] = callback;
  start();
  // Before the first path update this reports false, the initial value.
  if (callback) callback(isOnline_);
  return id;
}

void NetworkMonitor::removeObserver(const base::Uuid& id) {
  observers_.erase(id);
}

platform::Observation NetworkMonitor::observeUpdates(std::function<void(bool)> callback) {
  const base::Uuid id = base::Uuid::random();
  observers_[id] = std::move(callback);
  start();
  return platform::Observation([weak = weak_from_this(), id] {
    if (auto self = weak.lock()) self->removeObserver(id);
  });
}

bool NetworkMonitor::isOnlineNow() {
  platform::SocketAddressIPv4 zero;  // 0.0.0.0, port 0, length 16, AF_INET
  auto reference = platform::Platform::current().reachability->makeReference(zero);
  if (!reference) return false;
  auto flags = reference->flags();
  if (!flags) return false;
  // Both bits are masked, so a target that is reachable but still requires a connection keeps two
  // bits and compares unequal.
  return (*flags & (platform::kReachabilityReachable |
                    platform::kReachabilityConnectionRequired)) == platform::kReachabilityReachable;
}

}  // namespace veranto::app
