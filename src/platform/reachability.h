#pragma once

#include <cstdint>
#include <memory>
#include <optional>

// Stands for: SCNetworkReachability on the phone; the routing table on Linux.

namespace veranto::platform {

// An IPv4 socket address in the BSD layout (sockaddr_in).
struct SocketAddressIPv4 {
  std::uint8_t length = 16;
  std::uint8_t family = 2;  // AF_INET
  std::uint16_t port = 0;
  std::uint32_t address = 0;
  bool operator==(const SocketAddressIPv4&) const = default;
};

// Reachability flags of an address (SCNetworkReachability on the phone).
inline constexpr std::uint32_t kReachabilityReachable = 2;
inline constexpr std::uint32_t kReachabilityConnectionRequired = 4;

class ReachabilityReference {
 public:
  virtual ~ReachabilityReference() = default;
  // The current flags, synchronously; none when they cannot be read.
  virtual std::optional<std::uint32_t> flags() = 0;
};

class Reachability {
 public:
  virtual ~Reachability() = default;
  // A reference for the address, or null when none can be made. Callable on any thread.
  virtual std::unique_ptr<ReachabilityReference> makeReference(
      const SocketAddressIPv4& address) = 0;
};

}  // namespace veranto::platform
