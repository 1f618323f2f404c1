// A web process that keeps ending: the bridge reloads the page at most three times within
// ten seconds, then shows the bundled offline page; the screen and its flags stay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge_view_controller.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

constexpr const char* kStart = "https://shop.example/";
constexpr const char* kCart = "https://shop.example/cart";
constexpr const char* kOffline = "app://localhost/offline.html";

class ShopBridge : public bridge::BridgeViewController {
 protected:
  std::optional<base::Url> startURL() const override { return base::Url::parse(kStart); }
};

// A bridge screen showing the cart, on a fresh simulated platform.
struct CrashLoopScene {
  CrashLoopScene() {
    controller = std::make_shared<ShopBridge>();
    controller->loadViewIfNeeded();
    world.runUntilIdle();
    page().followLink(kCart);
    world.runUntilIdle();
  }

  sim::SimWebView& page() { return *world.lastWebView(); }

  // Ends the web process at each of the times (virtual seconds from now) and returns
  // what the bridge loaded after each end.
  std::vector<std::string> endAt(const std::vector<double>& times) {
    std::vector<std::string> loaded;
    double elapsed = 0;
    for (double time : times) {
      world.advance(time - elapsed);
      elapsed = time;
      const std::size_t before = page().loadRequests().size();
      page().terminateWebProcess(platform::WebProcessTermination::crashed);
      world.runUntilIdle();
      loaded.push_back(page().loadRequests().size() > before
                           ? page().loadRequests().back().url.string()
                           : std::string("(nothing)"));
    }
    return loaded;
  }

  sim::SimWorld world;
  std::shared_ptr<ShopBridge> controller;
};

TEST(BridgeCrashLoopTest, TheFourthEndWithinTenSecondsShowsTheOfflinePage) {
  CrashLoopScene scene;
  auto& world = scene.world;
  auto& page = scene.page();
  EXPECT_EQ(scene.endAt({0, 1, 2, 3}), (std::vector<std::string>{kCart, kCart, kCart, kOffline}));
  ASSERT_TRUE(page.shownPage());
  EXPECT_EQ(page.shownPage()->string(), kOffline);
  // The screen is still the one it was; nothing else was made.
  EXPECT_EQ(world.webViews().all().size(), 1u);
  EXPECT_EQ(bridge::BridgeViewController::current(), scene.controller);
}

// Where the ten seconds end.
TEST(BridgeCrashLoopTest, EndsOlderThanTenSecondsNoLongerCount) {
  struct Case {
    const char* name;
    std::vector<double> times;
    std::vector<std::string> loaded;
  };
  const Case cases[] = {
      {"fourth end just inside the window", {0, 4, 8, 9.9}, {kCart, kCart, kCart, kOffline}},
      {"fourth end just outside the window", {0, 4, 8, 10.1}, {kCart, kCart, kCart, kCart}},
      {"a slow trickle of ends never gives up",
       {0, 6, 12, 18, 24},
       {kCart, kCart, kCart, kCart, kCart}},
      {"ends go on: the offline page again",
       {0, 1, 2, 3, 4},
       {kCart, kCart, kCart, kOffline, kOffline}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashLoopScene scene;
    EXPECT_EQ(scene.endAt(c.times), c.loaded);
  }
}

TEST(BridgeCrashLoopTest, AWallClockSetBackDoesNotCountOldEndsForever) {
  CrashLoopScene scene;
  scene.endAt({0, 1, 2});
  scene.world.clock().set(scene.world.clock().now() - 3600);
  EXPECT_EQ(scene.endAt({3}), std::vector<std::string>{kCart});
}

}  // namespace
}  // namespace veranto

namespace veranto {
namespace {

// Ten ends in a row, a second apart: three reloads, then the offline page for each later
// end within the window (never a blank page), and the screen never changes.
TEST(BridgeCrashLoopTest, TenEndsInARowKeepTheOfflinePageShown) {
  CrashLoopScene scene;
  std::vector<double> times;
  for (int i = 0; i < 10; ++i)
    times.push_back(i);
  const auto loaded = scene.endAt(times);
  ASSERT_EQ(loaded.size(), 10u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(loaded[i], kCart) << "end " << i + 1;
  for (int i = 3; i < 10; ++i)
    EXPECT_EQ(loaded[i], kOffline) << "end " << i + 1;
  ASSERT_TRUE(scene.page().shownPage());
  EXPECT_EQ(scene.page().shownPage()->string(), kOffline);
  EXPECT_EQ(scene.world.webViews().all().size(), 1u);
  EXPECT_EQ(bridge::BridgeViewController::current(), scene.controller);
}

}  // namespace
}  // namespace veranto
