// The store's start page loading during the splash into the web view the store screen then
// adopts: the same requests, only earlier, and the store's rules applied at the adoption.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/offline_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "app/services/prefs.h"
#include "bridge/web_view_preload.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::Prefs;
using app::StoreViewController;
using platform::ScriptValue;
using sim::SimLoadOutcome;

constexpr const char* kHome = "https://shop.example";
constexpr const char* kOffline = "app://localhost/offline.html";
constexpr double kHandOver = 2.5;
constexpr double kStoreShown = 2.5 + 0.28;

const platform::NetworkPath kWifi{true, {platform::InterfaceType::wifi}};
const platform::NetworkPath kNoPath{false, {}};

ScriptValue openSettingsBody() {
  return ScriptValue::dictionary({{"action", ScriptValue::text("openNetworkSettings")}});
}

// A returning user's installation with the store reachable.
void returningUserOnline(sim::SimWorld& world) {
  world.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
  world.defaults().setBool(Prefs::kConsentGiven, true);
  world.defaults().setBool(Prefs::kPermissionsDone, true);
  world.setReachable(true);
}

// A returning user's launch, with or without the preload.
class PreloadTest : public ::testing::TestWithParam<bool> {
 protected:
  PreloadTest() {
    world.setBundle(platform::InfoDictionary{{
        {"StoreHost", std::string("shop.example")},
        {"CFBundleShortVersionString", std::string("2.0")},
        {"CFBundleVersion", std::string("45")},
    }});
    world.defaults().setBool(Prefs::kConsentGiven, true);
    world.defaults().setBool(Prefs::kPermissionsDone, true);
    if (!preloads()) world.platform().expectWebView = nullptr;
  }
  bool preloads() const { return GetParam(); }

  sim::SimWebView& page() { return *world.lastWebView(); }
  std::vector<std::string> loads() {
    std::vector<std::string> urls;
    for (const auto& request : page().loadRequests())
      urls.push_back(request.url.string());
    return urls;
  }
  bool storeLoaded() { return world.defaults().boolValue(Prefs::kStoreLoaded).value_or(false); }
  std::shared_ptr<StoreViewController> store() {
    return std::dynamic_pointer_cast<StoreViewController>(world.root());
  }

  sim::SimWorld world;
};

INSTANTIATE_TEST_SUITE_P(Launch, PreloadTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "Preloaded" : "NotPreloaded";
});

TEST_P(PreloadTest, TheStartPageLoadsDuringTheSplashOnlyWhenPreloadedAndTheStoreAdoptsItsView) {
  world.setReachable(true);
  world.launch();
  world.advance(kHandOver - 0.01);
  EXPECT_EQ(world.webViews().all().size(), preloads() ? 1u : 0u);
  if (preloads()) {
    EXPECT_EQ(loads(), std::vector<std::string>{kHome});
    EXPECT_EQ(page().shownPage()->string(), kHome) << "drawn before the fade starts";
    EXPECT_TRUE(page().content()->userScripts().size() == 1u) << "from its first document on";
    // The platform has it, to let it draw before its screen shows it.
    EXPECT_EQ(world.webViews().madeAhead.lock().get(),
              static_cast<platform::WebViewEngine*>(&page()));
  }
  // Nothing of the store's rules before its screen exists.
  EXPECT_FALSE(storeLoaded());
  EXPECT_TRUE(world.http().requests().empty());

  world.advance(kStoreShown - kHandOver + 0.01);
  ASSERT_NE(store(), nullptr);
  world.runUntilIdle();
  EXPECT_EQ(world.webViews().all().size(), 1u) << "one web view, adopted or made";
  EXPECT_EQ(store()->webView().get(), static_cast<platform::WebViewEngine*>(&page()));
  EXPECT_EQ(loads(), std::vector<std::string>{kHome}) << "the same request, only earlier";
  EXPECT_TRUE(storeLoaded());
  EXPECT_EQ(page().content()->userScripts().size(), 1u);
  EXPECT_EQ(page().content()->handlerNames(), std::vector<std::string>{"nuvoNative"});
  // The update check as the store came on.
  ASSERT_EQ(world.http().requests().size(), 1u);
  EXPECT_FALSE(bridge::WebViewPreload::isPending());
}

TEST_P(PreloadTest, AStartPageThatFailsShowsTheOfflinePageFromWhichTheStoreRecovers) {
  world.defaults().setBool(Prefs::kStoreLoaded, true);
  world.webNetwork().setAvailable(false);
  world.launch();
  world.deliverPathAndRun(kNoPath);
  world.advance(kStoreShown + 0.01);
  ASSERT_NE(store(), nullptr);
  world.runUntilIdle();
  EXPECT_EQ(loads(), (std::vector<std::string>{kHome, kOffline}));
  EXPECT_EQ(page().shownPage()->string(), kOffline);

  world.webNetwork().setAvailable(true);
  world.deliverPathAndRun(kWifi);
  EXPECT_EQ(loads(), (std::vector<std::string>{kHome, kOffline, kHome}));
  EXPECT_EQ(page().shownPage()->string(), kHome);
}

// The count of ends runs from the first load: three during the splash, the fourth after
// the adoption shows the offline page.
TEST_P(PreloadTest, TheCrashLoopRuleCountsFromTheFirstLoad) {
  world.setReachable(true);
  world.launch();
  world.advance(kHandOver - 0.5);
  if (preloads()) {
    for (int i = 0; i < 3; ++i) {
      page().terminateWebProcess();
      world.runUntilIdle();
    }
    EXPECT_EQ(page().shownPage()->string(), kHome) << "each end gets the page again";
  }
  world.advance(kStoreShown + 0.01 - world.now());
  ASSERT_NE(store(), nullptr);
  world.runUntilIdle();
  if (!preloads()) {
    for (int i = 0; i < 3; ++i) {
      page().terminateWebProcess();
      world.runUntilIdle();
    }
  }
  page().terminateWebProcess();
  world.runUntilIdle();
  EXPECT_EQ(page().shownPage()->string(), kOffline);
}

// URLs reported before the adoption count at the adoption, in order: the last storefront
// page among them is the recovery target and writes "store_loaded".
TEST_P(PreloadTest, URLsReportedBeforeTheAdoptionAreAppliedInOrder) {
  world.setReachable(true);
  world.launch();
  world.advance(1.0);
  if (preloads()) {
    page().followLink("https://shop.example/p/2");
    world.runUntilIdle();
    page().followLink("https://elsewhere.example/ad");
    world.runUntilIdle();
    EXPECT_FALSE(storeLoaded());
  }
  world.advance(kStoreShown + 0.01 - world.now());
  ASSERT_NE(store(), nullptr);
  world.runUntilIdle();
  if (!preloads()) {
    page().followLink("https://shop.example/p/2");
    world.runUntilIdle();
    page().followLink("https://elsewhere.example/ad");
    world.runUntilIdle();
  }
  EXPECT_TRUE(storeLoaded());
  page().setHistory({}, kOffline);
  world.runUntilIdle();
  world.deliverPathAndRun(kWifi);
  EXPECT_EQ(loads().back(), "https://shop.example/p/2");
}

// A page's message before the adoption counts at the adoption while its page is shown.
TEST(PreloadMessageTest, AMessageBeforeTheAdoptionCountsOnlyWhileItsPageIsStillShown) {
  for (bool navigatedAway : {false, true}) {
    SCOPED_TRACE(navigatedAway ? "navigated away" : "still shown");
    sim::SimWorld world;
    returningUserOnline(world);
    world.launch();
    world.advance(1.0);
    auto& page = *world.lastWebView();
    ASSERT_TRUE(page.postMessage("nuvoNative", openSettingsBody()));
    world.runUntilIdle();
    if (navigatedAway) {
      page.followLink("https://shop.example/p/2");
      world.runUntilIdle();
    }
    EXPECT_TRUE(world.system().openedURLs.empty()) << "no screen showed the page yet";
    world.advance(kStoreShown + 0.01 - world.now());
    world.runUntilIdle();
    EXPECT_EQ(world.system().openedURLs, navigatedAway ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"app-settings:"});
    // The store's own handler took over.
    ASSERT_TRUE(page.postMessage("nuvoNative", openSettingsBody()));
    world.runUntilIdle();
    EXPECT_EQ(world.system().openedURLs.size(), navigatedAway ? 1u : 2u);
  }
}

// The splash decided on the store as it came on, but hands over to the offline screen: the
// preloaded view goes, and nothing it saw is recorded.
TEST(PreloadDropTest, ASplashThatHandsOverElsewhereDropsThePreloadRecordingNothing) {
  sim::SimWorld world;
  returningUserOnline(world);
  world.launch();
  world.advance(1.0);
  ASSERT_TRUE(bridge::WebViewPreload::isPending());
  auto& page = *world.lastWebView();
  world.setReachable(false);
  world.deliverPathAndRun(kNoPath);
  world.advance(kStoreShown + 0.01 - world.now());
  world.runUntilIdle();
  EXPECT_NE(std::dynamic_pointer_cast<app::OfflineViewController>(world.root()), nullptr);
  EXPECT_FALSE(bridge::WebViewPreload::isPending());
  page.followLink("https://shop.example/p/2");
  world.runUntilIdle();
  EXPECT_FALSE(world.defaults().boolValue(Prefs::kStoreLoaded).value_or(false));
  EXPECT_TRUE(world.http().requests().empty());
}

// A platform that can make web views only after the hand-over: the store makes its own.
TEST(PreloadDropTest, APreparationAfterTheHandOverPreloadsNothing) {
  sim::SimWorld world;
  returningUserOnline(world);
  world.webViews().readyDelay = 3.0;
  world.launch();
  world.advance(4.0);
  world.runUntilIdle();
  ASSERT_NE(std::dynamic_pointer_cast<StoreViewController>(world.root()), nullptr);
  EXPECT_EQ(world.webViews().all().size(), 1u);
  EXPECT_FALSE(bridge::WebViewPreload::isPending());
  EXPECT_TRUE(world.webViews().madeAhead.expired()) << "the platform was handed a web view";
  EXPECT_EQ(world.lastWebView()->loadRequests().size(), 1u);
}

}  // namespace
}  // namespace veranto
