/*
 * Checks how interface types, the network path and the reachability flags are derived from sysfs
 * attributes and the kernel's routing tables. Each test describes interfaces and routes in a
 * FakeTree and hands its paths to the code under test. The readers have to agree: a path is
 * satisfied when a default route is found, and reachability sets its flag for that same answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/linux/linux_reachability.h"
#include "backends/linux/network_state.h"
#include "fake_tree.h"

namespace veranto::linuxos {
namespace {

using platform::InterfaceType;
using platform::NetworkPath;
using testing::FakeTree;

TEST(LinuxInterfaceType, FromSysfs) {
  struct Case {
    FakeTree::Interface interface;
    InterfaceType expected;
  };
  // Wi-Fi is recognised by either wireless directory or by devType alone. wwan0 and tun0 share
  // type 65534, so devType decides: "wwan" gives cellular, none gives other.
  const Case cases[] = {
      {{.name = "wlan0", .wirelessDir = "wireless"}, InterfaceType::wifi},
      {{.name = "wlp2s0", .wirelessDir = "phy80211"}, InterfaceType::wifi},
      {{.name = "wlan1", .devType = "wlan"}, InterfaceType::wifi},  // before type 1
      {{.name = "wwan0", .type = 65534, .devType = "wwan"}, InterfaceType::cellular},
      {{.name = "veth0"}, InterfaceType::wiredEthernet},
      {{.name = "enp3s0"}, InterfaceType::wiredEthernet},
      {{.name = "tun0", .type = 65534}, InterfaceType::other},
      {{.name = "br0", .devType = "bridge"}, InterfaceType::wiredEthernet},
      {{.name = "lo", .type = 772, .flags = 0x9}, InterfaceType::loopback},
  };
  // One tree serves the whole table and interfaces pile up in it, so each case needs a name of its
  // own.
  FakeTree tree;
  for (const auto& c : cases) {
    tree.addInterface(c.interface);
    EXPECT_EQ(interfaceType(tree.paths, c.interface.name), c.expected) << c.interface.name;
  }
  EXPECT_EQ(interfaceType(tree.paths, "gone0"), InterfaceType::other);
}

TEST(LinuxNetworkPath, FromRoutesAndInterfaces) {
  struct Case {
    const char* what;
    std::string ipv4;
    std::string ipv6;
    NetworkPath expected;
  };
  using testing::ipv4Default;
  using testing::ipv4Subnet;
  using testing::ipv6Default;
  using testing::ipv6LoopbackReject;
  // With a usable default route the expected list holds just the type of that route's interface:
  // metric 100 beats 600, so wlan0 gives wifi alone. Without one it holds the types of the
  // connected interfaces, here wlan0 and eth0.
  const Case cases[] = {
      {"no route, Wi-Fi up with a carrier",
       ipv4Subnet("wlan0"),
       ipv6LoopbackReject(),
       {false, {InterfaceType::wifi, InterfaceType::wiredEthernet}}},
      {"IPv4 default over Ethernet: only its interface counts",
       ipv4Default("eth0"),
       "",
       {true, {InterfaceType::wiredEthernet}}},
      {"the lower metric wins",
       ipv4Default("eth0", 600) + ipv4Default("wlan0", 100),
       "",
       {true, {InterfaceType::wifi}}},
      {"a default route that is not up",
       ipv4Default("eth0", 0, "0002"),
       "",
       {false, {InterfaceType::wifi, InterfaceType::wiredEthernet}}},
      {"IPv6 default over mobile data",
       "",
       ipv6Default("wwan0"),
       {true, {InterfaceType::cellular}}},
      {"IPv4 before IPv6",
       ipv4Default("eth0"),
       ipv6Default("wlan0"),
       {true, {InterfaceType::wiredEthernet}}},
      {"IPv6 reject route on lo",
       "",
       ipv6LoopbackReject(),
       {false, {InterfaceType::wifi, InterfaceType::wiredEthernet}}},
      {"IPv6 reject route elsewhere",
       "",
       ipv6Default("eth0", "00000201"),
       {false, {InterfaceType::wifi, InterfaceType::wiredEthernet}}},
      {"a route over a tunnel", ipv4Default("tun0"), "", {true, {InterfaceType::other}}},
  };
  for (const auto& c : cases) {
    // A new tree per case keeps one case's routes out of the next. lo has a carrier yet is never
    // expected in a path; wwan0 and tun0 have none and are expected only when a default route
    // names them.
    FakeTree tree;
    tree.addInterface({.name = "lo", .type = 772, .flags = 0x49, .carrier = "1"});
    tree.addInterface({.name = "wlan0", .wirelessDir = "wireless"});
    tree.addInterface({.name = "eth0"});
    tree.addInterface({.name = "wwan0", .type = 65534, .carrier = "0", .devType = "wwan"});
    tree.addInterface({.name = "tun0", .type = 65534, .flags = 0x1090, .carrier = nullptr});
    tree.setIPv4Routes(c.ipv4);
    tree.setIPv6Routes(c.ipv6);
    EXPECT_EQ(readNetworkPath(tree.paths), c.expected) << c.what;
    // hasDefaultRoute returns an optional, and an empty one equals neither true nor false, so this
    // also fails if no table could be read.
    EXPECT_EQ(hasDefaultRoute(tree.paths), c.expected.satisfied) << c.what;
  }
}

TEST(LinuxNetworkPath, WithoutARouteOnlyInterfacesUpWithACarrierCount) {
  FakeTree tree;
  tree.setIPv4Routes("");
  tree.addInterface({.name = "lo", .type = 772, .flags = 0x49});
  tree.addInterface({.name = "eth0", .carrier = "0"});                       // cable out
  tree.addInterface({.name = "eth1", .flags = 0x1002, .carrier = nullptr});  // down
  tree.addInterface({.name = "wlan0", .wirelessDir = "wireless"});
  // The extra parentheses keep the macro from splitting the braced initializer at its comma.
  EXPECT_EQ(readNetworkPath(tree.paths), (NetworkPath{false, {InterfaceType::wifi}}));
  EXPECT_EQ(connectedInterfaces(tree.paths), std::vector<std::string>{"wlan0"});
}

TEST(LinuxNetworkPath, NothingReadableIsNoConnection) {
  FakeTree tree;
  EXPECT_EQ(readNetworkPath(tree.paths), NetworkPath{});
  // An empty optional means that no table could be read; false is the answer for readable tables
  // without a default route.
  EXPECT_EQ(hasDefaultRoute(tree.paths), std::nullopt);
  // One table is enough: a kernel without IPv6 has no ipv6_route.
  tree.setIPv4Routes(testing::ipv4Default("eth0"));
  EXPECT_EQ(hasDefaultRoute(tree.paths), true);
}

TEST(LinuxReachability, ReachableExactlyWhileADefaultRouteExists) {
  FakeTree tree;
  LinuxReachability reachability(tree.paths);
  auto reference = reachability.makeReference({});
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->flags(), std::nullopt);  // no /proc: the flags cannot be read
  tree.setIPv4Routes(testing::ipv4Subnet("eth0"));
  EXPECT_EQ(reference->flags(), 0u);
  // The same reference answers afresh on every read; a connection is never required.
  tree.setIPv4Routes(testing::ipv4Default("eth0"));
  EXPECT_EQ(reference->flags(), platform::kReachabilityReachable);
  tree.setIPv4Routes("");
  // The IPv4 table is still there but holds no route, so the flag can come only from the IPv6
  // default.
  tree.setIPv6Routes(testing::ipv6Default("eth0"));
  EXPECT_EQ(reference->flags(), platform::kReachabilityReachable);
}

}  // namespace
}  // namespace veranto::linuxos
