#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backends/linux/system_paths.h"
#include "platform/path_monitor.h"

namespace veranto::linuxos {

// The network facts the path monitor and the reachability test share, read from the
// routing tables in /proc/net and the interfaces in /sys/class/net:
//
//   NetworkPath path = readNetworkPath(paths);   // what the path monitor delivers
//   std::optional<bool> route = hasDefaultRoute(paths);

// The interface of the preferred default route (IPv4 before IPv6, then the lowest
// metric), empty when there is none; none when neither routing table can be read.
std::optional<std::string> defaultRouteInterface(const SystemPaths& paths);
std::optional<bool> hasDefaultRoute(const SystemPaths& paths);

// The kind of a network interface by its sysfs entry: Wi-Fi, cellular, Ethernet, loopback
// or other.
platform::InterfaceType interfaceType(const SystemPaths& paths, const std::string& name);

// Interfaces that are up with a carrier, loopback excluded, in name order.
std::vector<std::string> connectedInterfaces(const SystemPaths& paths);

// Satisfied when a default route exists; the interface types in use are those of the
// default route's interface, or, without one, of every connected interface.
platform::NetworkPath readNetworkPath(const SystemPaths& paths);

}  // namespace veranto::linuxos
