// A storefront URL opened before the store screen exists (a launch through the URL, or one
// opened during the onboarding or the offline screen) is what the store screen first shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/offline_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/prefs.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::Prefs;
using app::StoreViewController;

constexpr const char* kHome = "https://shop.example";
constexpr double kStoreShown = 2.5 + 0.28;

const platform::NetworkPath kWifi{true, {platform::InterfaceType::wifi}};
const platform::NetworkPath kNoPath{false, {}};

platform::SceneConnectionOptions launchWith(const std::string& url) {
  platform::SceneConnectionOptions options;
  options.urlContexts.push_back({*base::Url::parse(url)});
  return options;
}

class DeepLinkTest : public ::testing::Test {
 protected:
  DeepLinkTest() {
    world.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
  }
  void returningUser() {
    world.defaults().setBool(Prefs::kConsentGiven, true);
    world.defaults().setBool(Prefs::kPermissionsDone, true);
  }
  std::shared_ptr<StoreViewController> store() {
    return std::dynamic_pointer_cast<StoreViewController>(world.root());
  }
  // Every page the store's web view was asked to load.
  std::vector<std::string> storeLoads() {
    std::vector<std::string> urls;
    if (auto shown = store(); shown && shown->webView()) {
      for (const auto& request : world.lastWebView()->loadRequests())
        urls.push_back(request.url.string());
    }
    return urls;
  }
  void open(const std::string& url) {
    world.sceneDelegate()->openURLContexts(world.makeWindowScene(), {{*base::Url::parse(url)}});
    world.runUntilIdle();
  }

  sim::SimWorld world;
};

// A launch through a URL, with or without the preload: only an http(s) storefront page
// takes the place of the start page.
TEST_F(DeepLinkTest, ALaunchThroughAStorefrontURLStartsTheStoreThere) {
  struct Case {
    const char* url;
    const char* firstPage;
  };
  const Case cases[] = {
      {"https://shop.example/product/2", "https://shop.example/product/2"},
      {"http://eu.shop.example/deal?id=4", "http://eu.shop.example/deal?id=4"},
      {"https://elsewhere.example/product/2", kHome},
      {"javascript:alert(1)", kHome},
      {"app://localhost/offline.html", kHome},
  };
  for (bool preload : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.url) + (preload ? " preloaded" : ""));
      sim::SimWorld local;
      local.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
      local.defaults().setBool(Prefs::kConsentGiven, true);
      local.defaults().setBool(Prefs::kPermissionsDone, true);
      local.setReachable(true);
      if (!preload) local.platform().expectWebView = nullptr;
      local.launch(launchWith(c.url));
      local.advance(kStoreShown + 0.01);
      local.runUntilIdle();
      ASSERT_NE(std::dynamic_pointer_cast<StoreViewController>(local.root()), nullptr);
      std::vector<std::string> loads;
      for (const auto& request : local.lastWebView()->loadRequests())
        loads.push_back(request.url.string());
      EXPECT_EQ(loads, std::vector<std::string>{base::Url::parse(c.firstPage)->string()});
      EXPECT_EQ(local.webViews().all().size(), 1u);
    }
  }
}

// The onboarding first: the link waits for the store screen, which the offline screen
// leads to later in the same run.
TEST_F(DeepLinkTest, ALinkOpenedDuringTheOnboardingAndTheOfflineScreenWaitsForTheStore) {
  world.defaults().setBool(Prefs::kConsentGiven, true);
  world.launch(launchWith("https://shop.example/product/2"));
  world.deliverPathAndRun(kNoPath);
  world.advance(kStoreShown);
  // Permissions, then the offline screen: no store yet. A later link replaces the first.
  world.defaults().setBool(Prefs::kPermissionsDone, true);
  app::AppRouter::shared().setRoot(app::AppRouter::shared().entry(), true);
  world.advance(0.3);
  ASSERT_NE(std::dynamic_pointer_cast<app::OfflineViewController>(world.root()), nullptr);
  open("https://shop.example/product/3");
  open("https://elsewhere.example/x");  // not one: dropped, the kept link stays
  world.setReachable(true);
  world.deliverPathAndRun(kWifi);
  world.advance(2.0);
  ASSERT_NE(store(), nullptr);
  world.runUntilIdle();
  EXPECT_EQ(storeLoads(), std::vector<std::string>{"https://shop.example/product/3"});
}

// A link opened while the splash shows (a second launch) after the preload began: the
// store screen still comes on with the link.
TEST_F(DeepLinkTest, ALinkOpenedDuringTheSplashAfterThePreloadBeganIsShown) {
  returningUser();
  world.setReachable(true);
  world.launch();
  world.advance(1.0);
  open("https://shop.example/product/5");
  world.advance(kStoreShown);
  ASSERT_NE(store(), nullptr);
  world.runUntilIdle();
  EXPECT_EQ(storeLoads(), (std::vector<std::string>{kHome, "https://shop.example/product/5"}));
  EXPECT_EQ(world.lastWebView()->shownPage()->string(), "https://shop.example/product/5");
}

// Once the store screen exists a link loads at once, as before, and is not kept for later.
TEST_F(DeepLinkTest, ALinkToARunningStoreLoadsAtOnce) {
  returningUser();
  world.setReachable(true);
  world.launch();
  world.advance(kStoreShown + 0.01);
  world.runUntilIdle();
  ASSERT_NE(store(), nullptr);
  open("https://shop.example/product/7");
  EXPECT_EQ(storeLoads(), (std::vector<std::string>{kHome, "https://shop.example/product/7"}));
  EXPECT_FALSE(app::AppRouter::shared().openedURL());
}

}  // namespace
}  // namespace veranto
