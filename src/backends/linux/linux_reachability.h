#pragma once

#include "backends/linux/system_paths.h"
#include "platform/reachability.h"

namespace veranto::linuxos {

// The synchronous reachability test on the routing table: an address counts as reachable
// exactly when a default route exists at the moment the flags are read (the shell only
// asks about 0.0.0.0, "any route out"). A connection is never required on Linux. The
// flags cannot be read when neither routing table in /proc can be. Any thread.
class LinuxReachability final : public platform::Reachability {
 public:
  explicit LinuxReachability(SystemPaths paths = {}) : paths_(std::move(paths)) {}
  std::unique_ptr<platform::ReachabilityReference> makeReference(
      const platform::SocketAddressIPv4& address) override;

 private:
  const SystemPaths paths_;
};

}  // namespace veranto::linuxos
