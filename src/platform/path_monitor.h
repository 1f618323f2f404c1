#pragma once

#include <functional>
#include <memory>
#include <set>

#include "platform/serial_queue.h"

// Stands for: NWPathMonitor on the phone; netlink and sysfs on Linux.

namespace veranto::platform {

enum class InterfaceType { wifi, cellular, wiredEthernet, loopback, other };

// One network path as the operating system's path monitor reports it.
struct NetworkPath {
  bool satisfied = false;
  std::set<InterfaceType> interfaces;  // the interface types the path uses
  bool usesInterfaceType(InterfaceType type) const { return interfaces.count(type) != 0; }
  bool operator==(const NetworkPath&) const = default;
};

// The network path monitor for all interfaces (NWPathMonitor on the phone).
// After start() it calls the update handler on the given queue once shortly after
// starting and again on every change of the path.
class PathMonitor {
 public:
  virtual ~PathMonitor() = default;
  virtual void setUpdateHandler(std::function<void(const NetworkPath&)> handler) = 0;
  virtual void start(std::shared_ptr<SerialQueue> queue) = 0;
};

}  // namespace veranto::platform
