#include <gtest/gtest.h>

#include <vector>

#include "app/services/network_monitor.h"
#include "testing/sim_world.h"

namespace veranto::app {
namespace {

using platform::InterfaceType;
using platform::NetworkPath;

class NetworkMonitorTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
  NetworkMonitor& monitor = NetworkMonitor::shared();
};

TEST(NetworkMonitorLabel, Table) {
  struct Case {
    NetworkPath path;
    const char* label;
  };
  const Case cases[] = {
      {{true, {InterfaceType::wifi}}, "Wi-Fi"},
      {{true, {InterfaceType::wifi, InterfaceType::cellular}}, "Wi-Fi"},  // first test wins
      {{true, {InterfaceType::cellular}}, "Mobile data"},
      {{true, {InterfaceType::wiredEthernet}}, "Ethernet"},
      {{true, {InterfaceType::other}}, "Connected"},
      {{true, {}}, "Connected"},
      {{false, {}}, "No connection"},
      {{false, {InterfaceType::loopback}}, "No connection"},
      {{false, {InterfaceType::wifi}}, "Wi-Fi (no internet)"},
      {{false, {InterfaceType::cellular}}, "Mobile data (no internet)"},
      {{false, {InterfaceType::wiredEthernet}}, "Ethernet (no internet)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NetworkMonitor::labelFor(c.path), c.label);
}

TEST_F(NetworkMonitorTest, StateFollowsDeliveredPathsOnTheMainThreadOnly) {
  monitor.start();
  ASSERT_TRUE(world.deliverPath({false, {InterfaceType::wifi}}));
  // Computed on the serial queue, applied only once the main queue runs.
  EXPECT_FALSE(monitor.isOnline());
  EXPECT_EQ(monitor.connectionLabel(), "No connection");
  world.runUntilIdle();
  EXPECT_FALSE(monitor.isOnline());
  EXPECT_EQ(monitor.connectionLabel(), "Wi-Fi (no internet)");
  world.deliverPathAndRun({true, {InterfaceType::cellular}});
  EXPECT_TRUE(monitor.isOnline());
  EXPECT_EQ(monitor.connectionLabel(), "Mobile data");
  EXPECT_EQ(world.serialQueueLabels(), (std::vector<std::string>{"com.orvessa.network"}));
}

// The store's observation: later updates only, ended by its handle, harmless once the
// monitor is gone.
TEST_F(NetworkMonitorTest, AnUpdateObservationSeesOnlyLaterUpdatesUntilItEnds) {
  std::vector<bool> seen;
  auto observation = monitor.observeUpdates([&](bool online) { seen.push_back(online); });
  EXPECT_TRUE(seen.empty());
  ASSERT_NE(world.pathMonitor(), nullptr);  // it started the monitor
  world.deliverPathAndRun({true, {InterfaceType::wifi}});
  world.deliverPathAndRun({true, {InterfaceType::wifi}});
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  observation.invalidate();
  world.deliverPathAndRun({false, {}});
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_EQ(monitor.observerCount(), 0u);

  auto outliving = monitor.observeUpdates([](bool) {});
  NetworkMonitor::resetShared();
  outliving.invalidate();
}

TEST_F(NetworkMonitorTest, ObserverFirstSeesFalseThenEveryUpdateAlsoUnchangedOnes) {
  std::vector<bool> seen;
  monitor.addObserver([&](bool online) { seen.push_back(online); });
  EXPECT_EQ(seen, (std::vector<bool>{false}));  // at once, before the first update
  world.deliverPathAndRun({true, {InterfaceType::wifi}});
  world.deliverPathAndRun({true, {InterfaceType::wifi}});
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
}

TEST_F(NetworkMonitorTest, RemovedObserverIsNotCalledAndUnknownIdChangesNothing) {
  int aCalls = 0, bCalls = 0;
  auto a = monitor.addObserver([&](bool) { ++aCalls; });
  monitor.addObserver([&](bool) { ++bCalls; });
  monitor.removeObserver(base::Uuid::random());
  monitor.removeObserver(a);
  world.deliverPathAndRun({true, {}});
  EXPECT_EQ(aCalls, 1);
  EXPECT_EQ(bCalls, 2);
}

TEST_F(NetworkMonitorTest, AnObserverMayRemoveItselfWhileCalled) {
  int calls = 0;
  base::Uuid id;
  id = monitor.addObserver([&](bool online) {
    ++calls;
    if (online) monitor.removeObserver(id);
  });
  world.deliverPathAndRun({true, {}});
  world.deliverPathAndRun({true, {}});
  EXPECT_EQ(calls, 2);
}

TEST_F(NetworkMonitorTest, StartsThePathMonitorOnceWhoeverCalls) {
  monitor.start();
  monitor.start();
  monitor.addObserver([](bool) {});
  ASSERT_NE(world.pathMonitor(), nullptr);
  EXPECT_EQ(world.pathMonitor()->startCount, 1);
  EXPECT_EQ(world.pathMonitorsMade(), 1);
}

TEST_F(NetworkMonitorTest, UpdatesDoNothingOnceTheMonitorIsGone) {
  monitor.start();
  world.deliverPath({true, {}});
  NetworkMonitor::resetShared();  // the update is in flight
  world.runUntilIdle();           // must not touch the old monitor
  EXPECT_FALSE(NetworkMonitor::shared().isOnline());
}

TEST_F(NetworkMonitorTest, IsOnlineNowMasksTheFlagsWithSixAndWantsTwo) {
  struct Case {
    std::optional<std::uint32_t> flags;
    bool referenceFails;
    bool online;
  };
  const Case cases[] = {
      {2u, false, true},
      {2u | 1u | 8u, false, true},  // other bits do not matter
      {2u | 4u, false, false},      // reachable, but a connection is required
      {4u, false, false},
      {0u, false, false},
      {std::nullopt, false, false},  // flags cannot be read
      {2u, true, false},             // no reference
  };
  for (const auto& c : cases) {
    world.reachability().flags = c.flags;
    world.reachability().referenceFails = c.referenceFails;
    EXPECT_EQ(NetworkMonitor::isOnlineNow(), c.online);
  }
  const platform::SocketAddressIPv4 zero{16, 2, 0, 0};
  ASSERT_FALSE(world.reachability().addressesAsked.empty());
  EXPECT_EQ(world.reachability().addressesAsked.back(), zero);
}

}  // namespace
}  // namespace veranto::app
