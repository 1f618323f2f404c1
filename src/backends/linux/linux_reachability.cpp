/*
 * Answers reachability from the default route alone: the address asked about is ignored, and the
 * routing tables are read again at each flags() call.
 */
#include "backends/linux/linux_reachability.h"

#include "backends/linux/network_state.h"

namespace veranto::linuxos {
namespace {
class RouteReference final : public platform::ReachabilityReference {
 public:
  explicit RouteReference(const SystemPaths& paths) : paths_(paths) {}
  std::optional<std::uint32_t> flags() override {
    const auto route = hasDefaultRoute(paths_);
    if (!route) return std::nullopt;
    return *route ? platform::kReachabilityReachable : 0u;
  }

 private:
  // A copy, so a reference may outlive the object that made it.
  const SystemPaths paths_;
};
}  // namespace

std::unique_ptr<platform::ReachabilityReference> LinuxReachability::makeReference(
    const platform::SocketAddressIPv4&) {
  return std::make_unique<RouteReference>(paths_);
}

}  // namespace veranto::linuxos
