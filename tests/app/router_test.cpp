#include <gtest/gtest.h>

#include "app/screens/consent_view_controller.h"
#include "app/screens/offline_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/network_monitor.h"
#include "app/services/prefs.h"
#include "testing/sim_world.h"

namespace veranto::app {
namespace {

class RouterTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
  AppRouter& router = AppRouter::shared();

  void setFlag(const char* key) { world.defaults().setBool(key, true); }
  void monitorReports(bool online) {
    NetworkMonitor::shared().start();
    world.deliverPathAndRun({online, {}});
  }
  template <class T>
  static bool is(const std::shared_ptr<ui::ViewController>& vc) {
    return std::dynamic_pointer_cast<T>(vc) != nullptr;
  }
};

TEST_F(RouterTest, AfterSplashTable) {
  struct Case {
    bool consent, permissions;
    const char* expected;
  };
  const Case cases[] = {
      {false, false, "consent"},
      {false, true, "consent"},  // consent always comes first
      {true, false, "permissions"},
      {true, true, "entry"},
  };
  for (const auto& c : cases) {
    world.defaults().values.clear();
    if (c.consent) setFlag(Prefs::kConsentGiven);
    if (c.permissions) setFlag(Prefs::kPermissionsDone);
    world.setReachable(true);
    auto next = router.afterSplash();
    std::string got = is<ConsentViewController>(next)       ? "consent"
                      : is<PermissionsViewController>(next) ? "permissions"
                      : is<StoreViewController>(next)       ? "entry"
                                                            : "?";
    EXPECT_EQ(got, c.expected) << c.consent << c.permissions;
    if (auto consent = std::dynamic_pointer_cast<ConsentViewController>(next)) {
      EXPECT_FALSE(consent->fromBack());
    }
  }
}

TEST_F(RouterTest, EntryTable) {
  struct Case {
    bool monitorOnline, reachable, storeLoaded;
    bool store;
  };
  const Case cases[] = {
      {true, false, false, true},   {false, true, false, true}, {false, false, true, true},
      {false, false, false, false}, {true, true, true, true},
  };
  for (const auto& c : cases) {
    sim::SimWorld fresh;  // a fresh monitor per row
    fresh.setReachable(c.reachable);
    NetworkMonitor::shared().start();
    fresh.deliverPathAndRun({c.monitorOnline, {}});
    if (c.storeLoaded) fresh.defaults().setBool(Prefs::kStoreLoaded, true);
    auto next = AppRouter::shared().entry();
    EXPECT_EQ(is<StoreViewController>(next), c.store)
        << c.monitorOnline << c.reachable << c.storeLoaded;
    EXPECT_EQ(is<OfflineViewController>(next), !c.store);
  }
}

TEST_F(RouterTest, EntryAsksTheSynchronousTestOnlyWhenTheMonitorSaysOffline) {
  monitorReports(true);
  world.reachability().addressesAsked.clear();
  router.entry();
  EXPECT_TRUE(world.reachability().addressesAsked.empty());
}

TEST_F(RouterTest, EntryStartsTheMonitorWithoutAnyWindow) {
  router.entry();
  ASSERT_NE(world.pathMonitor(), nullptr);
  EXPECT_EQ(world.pathMonitor()->startCount, 1);
}

// The platform hears "a web view comes next" as the splash comes on, exactly when the
// splash then hands over to the store: the same decision, the offline screen included.
TEST(RouterSplashTest, ThePlatformExpectsAWebViewExactlyWhenTheStoreFollowsTheSplash) {
  struct Case {
    bool consent, permissions, monitorOnline, reachable, storeLoaded;
  };
  const Case cases[] = {
      {true, true, true, false, false},    {true, true, false, true, false},
      {true, true, false, false, true},    {true, true, false, false, false},
      {true, false, true, true, false},    {false, true, true, true, true},
      {false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.consent << c.permissions << c.monitorOnline << c.reachable << c.storeLoaded);
    sim::SimWorld world;
    world.setReachable(c.reachable);
    NetworkMonitor::shared().start();
    world.deliverPathAndRun({c.monitorOnline, {}});
    if (c.consent) world.defaults().setBool(Prefs::kConsentGiven, true);
    if (c.permissions) world.defaults().setBool(Prefs::kPermissionsDone, true);
    if (c.storeLoaded) world.defaults().setBool(Prefs::kStoreLoaded, true);
    world.launch();
    world.runUntilIdle();
    const int expected = world.webViews().expectations;
    world.advance(2.5 + 0.28);
    const bool store = std::dynamic_pointer_cast<StoreViewController>(world.root()) != nullptr;
    EXPECT_EQ(expected, store ? 1 : 0);
    EXPECT_EQ(world.webViews().expectations, expected) << "once, as the splash came on";
  }
}

TEST_F(RouterTest, SetRootWithoutAWindowDropsTheController) {
  auto controller = std::make_shared<StoreViewController>();
  std::weak_ptr<ui::ViewController> watch = controller;
  router.setRoot(std::move(controller), true);
  EXPECT_TRUE(watch.expired());
}

TEST_F(RouterTest, SetRootOntoAWindowWithoutRootIsImmediateEvenWhenAnimated) {
  auto window = std::make_shared<ui::Window>(world.makeWindowScene());
  router.install(window);
  window->makeKeyAndVisible();
  auto store = std::make_shared<StoreViewController>();
  router.setRoot(store, true);
  EXPECT_EQ(window->rootViewController(), store);
  EXPECT_TRUE(window->transitions().empty());
  EXPECT_EQ(store->appearance(), ui::ViewController::Appearance::appeared);
}

TEST_F(RouterTest, SetRootOntoAWindowWithARootCrossDissolves) {
  auto window = std::make_shared<ui::Window>(world.makeWindowScene());
  router.install(window);
  window->setRootViewController(std::make_shared<OfflineViewController>());
  window->makeKeyAndVisible();
  std::weak_ptr<ui::ViewController> old = window->rootViewController();

  auto store = std::make_shared<StoreViewController>();
  router.setRoot(store, true);
  ASSERT_EQ(window->transitions().size(), 1u);
  EXPECT_DOUBLE_EQ(window->transitions()[0].duration, 0.28);
  EXPECT_EQ(window->transitions()[0].options, 0x500080u);
  EXPECT_TRUE(store->isViewLoaded()) << "the new screen is loaded before the swap";
  EXPECT_EQ(window->rootViewController(), store);

  world.advance(0.279);
  EXPECT_FALSE(old.expired()) << "the old screen stays until the cross-dissolve ends";
  EXPECT_EQ(store->appearance(), ui::ViewController::Appearance::appearing);
  world.advance(0.001);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(store->appearance(), ui::ViewController::Appearance::appeared);
}

TEST_F(RouterTest, NotAnimatedIsImmediate) {
  auto window = std::make_shared<ui::Window>(world.makeWindowScene());
  router.install(window);
  window->setRootViewController(std::make_shared<OfflineViewController>());
  window->makeKeyAndVisible();
  router.setRoot(std::make_shared<StoreViewController>(), false);
  EXPECT_TRUE(window->transitions().empty());
}

TEST_F(RouterTest, TheRouterHoldsTheWindowWeakly) {
  auto window = std::make_shared<ui::Window>(world.makeWindowScene());
  router.install(window);
  window->setRootViewController(std::make_shared<OfflineViewController>());
  window.reset();
  auto controller = std::make_shared<StoreViewController>();
  std::weak_ptr<ui::ViewController> watch = controller;
  router.setRoot(std::move(controller), true);  // dropped: the window is gone
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace veranto::app
