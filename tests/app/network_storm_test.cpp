#include <gtest/gtest.h>

#include <vector>

#include "app/services/network_monitor.h"
#include "testing/sim_world.h"

namespace veranto::app {
namespace {

// A burst of path updates (a flapping link): every observer sees every update, in order,
// and nothing piles up once the burst has been handed over.
TEST(NetworkStorm, EveryObserverSeesEveryUpdateInOrder) {
  sim::SimWorld world;
  auto& monitor = NetworkMonitor::shared();
  constexpr int kUpdates = 100'000;
  std::vector<std::vector<bool>> seen(3);
  for (auto& log : seen) {
    log.reserve(kUpdates + 1);
    monitor.addObserver([&log](bool online) { log.push_back(online); });
  }
  for (int i = 0; i < kUpdates; ++i) {
    using platform::InterfaceType;
    ASSERT_TRUE(world.deliverPath(
        {i % 2 == 0, {i % 3 == 0 ? InterfaceType::wifi : InterfaceType::cellular}}));
  }
  world.runUntilIdle();
  for (const auto& log : seen) {
    ASSERT_EQ(log.size(), static_cast<std::size_t>(kUpdates + 1));  // + the call at registration
    EXPECT_FALSE(log[0]);
    for (int i = 0; i < kUpdates; ++i) {
      ASSERT_EQ(log[i + 1], i % 2 == 0) << "update " << i << " out of order";
    }
  }
  EXPECT_FALSE(monitor.isOnline());  // the last update (odd index) was offline
  EXPECT_EQ(monitor.connectionLabel(), "Wi-Fi (no internet)");  // 99999 is a multiple of 3
  EXPECT_EQ(world.queue().pendingCount(), 0u) << "nothing left queued after the burst";
}

}  // namespace
}  // namespace veranto::app
