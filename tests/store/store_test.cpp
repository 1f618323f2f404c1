// The store screen in the simulation: its set-up, what URL changes record, recovery from
// the bundled offline page, the back swipe, the page's message channel, and whole launches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/store_page_scripts.h"
#include "app/screens/store_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/prefs.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/scroll_view.h"

namespace veranto {
namespace {

using app::Prefs;
using app::StoreViewController;
using platform::ScriptValue;
using sim::SimLoadOutcome;
using sim::SimWebView;
using ScriptAnswer = sim::SimWebView::ScriptAnswer;

constexpr const char* kHome = "https://shop.example";
constexpr const char* kOffline = "app://localhost/offline.html";

const platform::NetworkPath kWifi{true, {platform::InterfaceType::wifi}};
const platform::NetworkPath kNoPath{false, {}};

ScriptValue openSettingsBody() {
  return ScriptValue::dictionary({{"action", ScriptValue::text("openNetworkSettings")}});
}

// A store screen that starts somewhere else (or nowhere): what the web view has when the
// view loads.
class StoreStartingAt : public StoreViewController {
 public:
  explicit StoreStartingAt(std::optional<std::string> start) : start_(std::move(start)) {}

 protected:
  std::optional<base::Url> startURL() const override {
    return start_ ? base::Url::parse(*start_) : std::nullopt;
  }

 private:
  std::optional<std::string> start_;
};

// A store screen as the root of `local`, a world of one table case's own; its web view.
SimWebView& showStoreIn(sim::SimWorld& local) {
  local.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
  local.showStore();
  return *local.lastWebView();
}

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    world.setBundle(platform::InfoDictionary{{
        {"StoreHost", std::string("shop.example")},
        {"CFBundleShortVersionString", std::string("2.0")},
        {"CFBundleVersion", std::string("45")},
    }});
  }

  // Installs `store` as the router does and lets it settle.
  std::shared_ptr<StoreViewController> show() {
    return show(std::make_shared<StoreViewController>());
  }
  template <class T>
  std::shared_ptr<T> show(std::shared_ptr<T> store) {
    return world.showStore(std::move(store));
  }

  SimWebView& page() { return *world.lastWebView(); }

  void becomeActive() {
    world.notificationCenter().post(platform::kApplicationDidBecomeActive);
    world.runUntilIdle();
  }

  // The monitor's flag and the synchronous test.
  void setOnline(bool monitor, bool reachable) {
    world.deliverPathAndRun(monitor ? kWifi : kNoPath);
    world.setReachable(reachable);
  }

  std::vector<std::string> loads() {
    std::vector<std::string> urls;
    for (const auto& request : page().loadRequests())
      urls.push_back(request.url.string());
    return urls;
  }

  bool storeLoaded() { return world.defaults().boolValue(Prefs::kStoreLoaded).value_or(false); }
  void forgetStoreLoaded() { world.defaults().values.erase(Prefs::kStoreLoaded); }

  // Shows the offline page and recovers from it (online); returns what the recovery loaded.
  std::optional<std::string> recoveryTarget() {
    page().setHistory({}, kOffline);
    world.runUntilIdle();
    const std::size_t before = page().loadRequests().size();
    setOnline(true, true);
    becomeActive();
    if (page().loadRequests().size() == before) return std::nullopt;
    return page().loadRequests().back().url.string();
  }

  sim::SimWorld world;
  sim::SimUser user{world};
};

TEST_F(StoreTest, SetsUpAWhiteLightEdgeToEdgeWebViewWithTheScriptsAndTheGesture) {
  auto store = show();
  const auto& look = page().look();
  EXPECT_EQ(store->view()->backgroundColor(), base::Color::white());
  EXPECT_EQ(look.backgroundColor, base::Color::white());
  EXPECT_TRUE(look.opaque);
  EXPECT_EQ(look.scrollViewBackgroundColor, base::Color::white());
  EXPECT_FALSE(look.allowsBackForwardNavigationGestures);
  EXPECT_EQ(look.interfaceStyle, platform::InterfaceStyle::light);
  EXPECT_EQ(store->overrideUserInterfaceStyle(), ui::UserInterfaceStyle::light);
  EXPECT_FALSE(look.hidden);
  EXPECT_EQ(look.contentInsetAdjustment, platform::ContentInsetAdjustment::never);
  EXPECT_GE(look.firstResponderRequests, 1);
  EXPECT_EQ(store->preferredStatusBarStyle(), ui::StatusBarStyle::darkContent);
  EXPECT_EQ(store->preferredStatusBarUpdateAnimation(), ui::StatusBarAnimation::fade);

  // The start page, by itself.
  EXPECT_EQ(loads(), std::vector<std::string>{kHome});
  EXPECT_DOUBLE_EQ(page().loadRequests()[0].timeoutSeconds, 60);

  // The page-side source in every frame at document start, and one handler.
  const auto& scripts = page().content()->userScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].source, app::kPageSideSource);
  EXPECT_EQ(scripts[0].injectionTime, platform::UserScriptInjectionTime::atDocumentStart);
  EXPECT_FALSE(scripts[0].forMainFrameOnly);
  EXPECT_EQ(page().content()->handlerNames(), std::vector<std::string>{"nuvoNative"});

  // One left-edge gesture on the root view, with the screen as its delegate.
  const auto& gestures = store->view()->gestureRecognizers();
  ASSERT_EQ(gestures.size(), 1u);
  auto* edge = dynamic_cast<ui::ScreenEdgePanGestureRecognizer*>(gestures[0].get());
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->edges(), static_cast<unsigned>(ui::kRectEdgeLeft));
  EXPECT_EQ(edge->delegate().get(), static_cast<ui::GestureRecognizerDelegate*>(store.get()));
}

TEST_F(StoreTest, WithoutAWebViewEveryStepIsANoOp) {
  world.platform().makeWebView = nullptr;
  world.setReachable(true);
  auto store = show();
  EXPECT_EQ(store->webView(), nullptr);
  store->handleBack();
  store->openNetworkSettings();
  store->handleURLChange(base::Url::parse(kHome));
  becomeActive();
  EXPECT_EQ(world.system().haptics, 0);
  EXPECT_TRUE(world.system().openedURLs.empty());
}

// What each URL the web view reports writes.
TEST_F(StoreTest, OnlyStorefrontPagesWriteStoreLoadedAndBecomeTheRecoveryTarget) {
  struct Case {
    const char* url;
    bool storefront;
  };
  const Case cases[] = {
      {"https://shop.example/p/1", true},
      {"https://eu.shop.example/category/shoes", true},
      {"https://SHOP.Example/cart", true},  // hosts compare without case
      {"http://shop.example/plain", true},  // the scheme does not matter
      // A '%' that starts no escape, kept by the engine as it is.
      {"https://shop.example/sale?off=50%", true},
      {"https://shop.example/p/50%off", true},
      {"https://shop.example/search#q=100%", true},
      {"https://shop.example/offline.html?off=5%", false},
      {"https://shop.example/offline.html", false},
      {"https://shop.example/assets/xoffline.html5", false},
      {"app://localhost/offline.html", false},
      {"https://elsewhere.example/p/1", false},
      {"https://notshop.example/p/1", false},  // ends with the host, without the dot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    sim::SimWorld local;
    local.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
    local.showStore();
    auto& web = *local.lastWebView();
    local.defaults().values.erase(Prefs::kStoreLoaded);

    web.setHistory({}, c.url);
    local.runUntilIdle();
    EXPECT_EQ(local.defaults().boolValue(Prefs::kStoreLoaded).value_or(false), c.storefront);

    // The recovery from the offline page goes to the page if it was recorded, else to the
    // last storefront page before it (the start page).
    web.setHistory({}, kOffline);
    local.runUntilIdle();
    local.setReachable(true);
    local.notificationCenter().post(platform::kApplicationDidBecomeActive);
    local.runUntilIdle();
    ASSERT_FALSE(web.loadRequests().empty());
    EXPECT_EQ(web.loadRequests().back().url.string(),
              c.storefront ? base::Url::parse(c.url)->string() : std::string(kHome));
  }
}

TEST_F(StoreTest, AChangeToNoURLChangesNothing) {
  auto store = show();
  forgetStoreLoaded();
  store->handleURLChange(std::nullopt);
  EXPECT_FALSE(storeLoaded());
  EXPECT_EQ(recoveryTarget(), kHome);
}

TEST_F(StoreTest, TheFirstRecoveryTargetIsWhateverTheWebViewHadWhenTheViewLoaded) {
  world.webNetwork().setAvailable(false);
  show(std::make_shared<StoreStartingAt>("https://elsewhere.example/welcome"));
  EXPECT_EQ(page().url()->string(), kOffline);
  EXPECT_FALSE(storeLoaded());
  world.webNetwork().setAvailable(true);
  setOnline(true, true);
  becomeActive();
  EXPECT_EQ(loads().back(), "https://elsewhere.example/welcome");
}

TEST_F(StoreTest, WithoutAnyStorefrontPageTheRecoveryGoesToTheHomePage) {
  show(std::make_shared<StoreStartingAt>(std::nullopt));
  EXPECT_TRUE(loads().empty());
  EXPECT_EQ(recoveryTarget(), kHome);
  const auto& request = page().loadRequests().back();
  EXPECT_EQ(request.cachePolicy, platform::CachePolicy::protocolDefault);
  EXPECT_DOUBLE_EQ(request.timeoutSeconds, 60);
}

// A return to the foreground on the offline page recovers when either test says online.
TEST_F(StoreTest, BecomingActiveRecoversFromTheOfflinePageWhenOnline) {
  struct Case {
    const char* page;
    bool monitor;
    bool reachable;
    bool recovers;
  };
  const Case cases[] = {
      {kOffline, true, true, true},
      {kOffline, false, true, true},  // the monitor's first update has not arrived yet
      {kOffline, true, false, true},
      {kOffline, false, false, false},
      {"http://127.0.0.1:8080/pages/offline.html", false, true, true},
      {"app://localhost/xoffline.html", true, true, false},  // no slash before the name
      {"https://shop.example/offline.html", true, true, false},
      {"https://shop.example/p/1", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.monitor ? " monitor" : "") +
                 (c.reachable ? " reachable" : ""));
    sim::SimWorld local;
    local.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
    local.showStore();
    auto& web = *local.lastWebView();
    // The report comes first: on the offline page it would recover by itself.
    local.deliverPathAndRun(c.monitor ? kWifi : kNoPath);
    web.setHistory({}, c.page);
    local.runUntilIdle();
    local.setReachable(c.reachable);
    const std::size_t before = web.loadRequests().size();
    local.notificationCenter().post(platform::kApplicationDidBecomeActive);
    local.runUntilIdle();
    EXPECT_EQ(web.loadRequests().size(), before + (c.recovers ? 1 : 0));
  }
}

// A window that keeps its focus never returns to the foreground: the monitor's report that
// the device is online recovers from the offline page by itself, and nothing else moves.
TEST_F(StoreTest, AnOnlineReportWhileShownRecoversFromTheOfflinePage) {
  const platform::NetworkPath wifiWithoutInternet{false, {platform::InterfaceType::wifi}};
  struct Case {
    const char* name;
    const char* page;
    platform::NetworkPath report;
    bool screenGone;
    bool recovers;
  };
  const Case cases[] = {
      {"online on the offline page", kOffline, kWifi, false, true},
      {"no path on the offline page", kOffline, kNoPath, false, false},
      {"Wi-Fi without internet", kOffline, wifiWithoutInternet, false, false},
      {"online on a storefront page", "https://shop.example/p/1", kWifi, false, false},
      {"online after the screen is gone", kOffline, kWifi, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimWorld local;
    local.setBundle(platform::InfoDictionary{{{"StoreHost", std::string("shop.example")}}});
    local.launch();
    local.deliverPathAndRun(kNoPath);
    std::weak_ptr<StoreViewController> store = [&] {
      auto made = std::make_shared<StoreViewController>();
      app::AppRouter::shared().setRoot(made, false);
      return made;
    }();
    local.runUntilIdle();
    auto web = local.webViews().all().back();
    web->followLink("https://shop.example/p/3");
    local.runUntilIdle();
    web->setHistory({"https://shop.example/p/3"}, c.page);
    local.runUntilIdle();
    if (c.screenGone) {
      app::AppRouter::shared().setRoot(std::make_shared<ui::ViewController>(), false);
      local.runUntilIdle();
      ASSERT_TRUE(store.expired());
    }
    // Only the report counts, not the synchronous test.
    local.setReachable(false);
    const std::size_t before = web->loadRequests().size();
    local.deliverPathAndRun(c.report);
    ASSERT_EQ(web->loadRequests().size(), before + (c.recovers ? 1 : 0));
    if (c.recovers) {
      EXPECT_EQ(web->loadRequests().back().url.string(), "https://shop.example/p/3");
      EXPECT_DOUBLE_EQ(web->loadRequests().back().timeoutSeconds, 60);
      EXPECT_EQ(web->shownPage()->string(), "https://shop.example/p/3");
    }
  }
}

// The store coming on screen while the monitor already says online is no report: a start
// page that failed stays on the offline page until the next report or return.
TEST_F(StoreTest, TheMonitorsStateWhenTheStoreAppearsIsNoReport) {
  world.launch();
  world.deliverPathAndRun(kWifi);
  world.webNetwork().setAvailable(false);
  show();
  EXPECT_EQ(loads(), (std::vector<std::string>{kHome, kOffline}));
  world.webNetwork().setAvailable(true);
  world.deliverPathAndRun(kWifi);
  EXPECT_EQ(loads(), (std::vector<std::string>{kHome, kOffline, kHome}));
  EXPECT_EQ(page().shownPage()->string(), kHome);
}

TEST_F(StoreTest, EveryAppearanceAndReturnToTheForegroundAsksForAnUpdateCheck) {
  world.setReachable(true);
  world.http().autoReply = [](const platform::HttpRequest&) {
    return platform::HttpReply{std::nullopt, std::nullopt, std::string("offline")};
  };
  show();
  ASSERT_EQ(world.http().requests().size(), 1u);
  EXPECT_EQ(world.http().requests()[0].url.path(), "/api/v1/app/update");
  becomeActive();  // within 12 hours of the last check: nothing is sent
  EXPECT_EQ(world.http().requests().size(), 1u);
  world.clock().set(world.clock().now() + 12 * 3600 + 1);
  becomeActive();
  EXPECT_EQ(world.http().requests().size(), 2u);
}

// --- The back swipe ---

// What the page's answer to the back script leads to, with and without history.
TEST_F(StoreTest, TheBackSwipeAsksThePageThenTheHistoryThenPlaysAHaptic) {
  struct Case {
    const char* name;
    ScriptAnswer answer;
    bool pageHandles;
  };
  const Case cases[] = {
      {"\"1\"", ScriptAnswer::value(ScriptValue::text("1")), true},
      {"true", ScriptAnswer::value(ScriptValue::boolean(true)), true},
      {"1", ScriptAnswer::value(ScriptValue::number(1)), true},
      {"\"0\"", ScriptAnswer::value(ScriptValue::text("0")), false},
      {"\"true\"", ScriptAnswer::value(ScriptValue::text("true")), false},
      {"false", ScriptAnswer::value(ScriptValue::boolean(false)), false},
      {"0", ScriptAnswer::value(ScriptValue::number(0)), false},
      {"undefined", ScriptAnswer::undefined(), false},
      {"null", ScriptAnswer::value(ScriptValue::null()), false},
      {"an object", ScriptAnswer::value(ScriptValue::dictionary({{"a", ScriptValue::text("1")}})),
       false},
      {"throws", ScriptAnswer::thrown("TypeError"), false},
  };
  for (const auto& c : cases) {
    for (bool history : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (history ? " with history" : " without history"));
      sim::SimWorld local;
      auto& web = showStoreIn(local);
      if (history) {
        web.setHistory({"https://shop.example/"}, "https://shop.example/p/1");
      } else {
        web.setHistory({}, "https://shop.example/p/1");
      }
      web.answerScripts(c.answer);
      local.runUntilIdle();

      sim::SimUser(local).swipeFromLeftEdge(ui::GestureState::ended);
      local.runUntilIdle();
      ASSERT_EQ(web.evaluatedScripts().size(), 1u);
      EXPECT_EQ(web.evaluatedScripts()[0], app::kBackScript);
      const bool goesBack = !c.pageHandles && history;
      const bool haptic = !c.pageHandles && !history;
      EXPECT_EQ(web.goBackCount(), goesBack ? 1 : 0);
      EXPECT_EQ(local.system().haptics, haptic ? 1 : 0);
      EXPECT_EQ(web.url()->string(),
                goesBack ? "https://shop.example/" : "https://shop.example/p/1");
    }
  }
}

TEST_F(StoreTest, TheContextMenusBackFollowsTheSwipesRule) {
  struct Case {
    const char* name;
    bool pageHandles;
    bool history;
    int goBacks;
    int haptics;
  };
  const Case cases[] = {
      {"the page goes back itself", true, true, 0, 0},
      {"the history steps back", false, true, 1, 0},
      {"nothing to go back to", false, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimWorld local;
    auto& web = showStoreIn(local);
    web.setHistory(
        c.history ? std::vector<std::string>{"https://shop.example/"} : std::vector<std::string>{},
        "https://shop.example/p/1");
    web.answerScripts(ScriptAnswer::value(ScriptValue::boolean(c.pageHandles)));
    local.runUntilIdle();

    ASSERT_TRUE(web.contextMenuActions().back);
    web.contextMenuActions().back();
    local.runUntilIdle();
    EXPECT_EQ(web.evaluatedScripts(), std::vector<std::string>{std::string(app::kBackScript)});
    EXPECT_EQ(web.goBackCount(), c.goBacks);
    EXPECT_EQ(local.system().haptics, c.haptics);
  }
}

TEST_F(StoreTest, ReloadShowsThePageAgainAndOnTheOfflinePageTheStore) {
  auto store = show();
  page().followLink("https://shop.example/p/3");
  world.runUntilIdle();
  const std::size_t loadsBefore = page().loadRequests().size();

  // The context menu's reload and the keys' reload (from the origin with Shift).
  ASSERT_TRUE(page().contextMenuActions().reload);
  page().contextMenuActions().reload();
  store->reloadPage(platform::ReloadKind::fromOrigin);
  world.runUntilIdle();
  EXPECT_EQ(page().reloads(), (std::vector<platform::ReloadKind>{
                                  platform::ReloadKind::normal, platform::ReloadKind::fromOrigin}));
  EXPECT_EQ(page().loadRequests().size(), loadsBefore);
  EXPECT_EQ(page().shownPage()->string(), "https://shop.example/p/3");

  // On the bundled offline page a reload means the store: the last storefront page.
  page().setHistory({"https://shop.example/p/3"}, kOffline);
  world.runUntilIdle();
  page().contextMenuActions().reload();
  world.runUntilIdle();
  EXPECT_EQ(page().reloads().size(), 2u);
  EXPECT_EQ(loads().back(), "https://shop.example/p/3");
}

TEST_F(StoreTest, AFinishedDownloadIsAnnouncedUntilTheScreenIsGone) {
  auto store = show();
  page().finishDownload("invoice (1).pdf");
  world.runUntilIdle();
  EXPECT_NE(user.find("Downloaded invoice (1).pdf"), nullptr) << user.dump();

  auto web = world.webViews().all().back();
  store.reset();
  app::AppRouter::shared().setRoot(std::make_shared<ui::ViewController>(), false);
  world.runUntilIdle();
  web->finishDownload("late.pdf");
  world.runUntilIdle();
  EXPECT_EQ(user.find("Downloaded late.pdf"), nullptr);
  // The menu's actions hold the screen weakly too.
  web->contextMenuActions().reload();
  web->contextMenuActions().back();
  world.runUntilIdle();
  EXPECT_TRUE(web->reloads().empty());
  EXPECT_TRUE(web->evaluatedScripts().empty());
}

TEST_F(StoreTest, ABackSwipeOnTheOfflinePageRecoversOnlyWhenOnline) {
  show();
  page().followLink("https://shop.example/p/3");
  world.runUntilIdle();
  page().setHistory({"https://shop.example/p/3"}, kOffline);
  world.runUntilIdle();

  setOnline(false, false);
  user.swipeFromLeftEdge(ui::GestureState::ended);
  world.runUntilIdle();
  EXPECT_TRUE(page().evaluatedScripts().empty());
  EXPECT_EQ(page().goBackCount(), 0);
  EXPECT_EQ(world.system().haptics, 0);
  EXPECT_EQ(page().url()->string(), kOffline);

  setOnline(false, true);
  user.swipeFromLeftEdge(ui::GestureState::ended);
  world.runUntilIdle();
  EXPECT_TRUE(page().evaluatedScripts().empty());
  EXPECT_EQ(page().goBackCount(), 0);
  EXPECT_EQ(loads().back(), "https://shop.example/p/3");
  EXPECT_EQ(page().shownPage()->string(), "https://shop.example/p/3");
}

TEST_F(StoreTest, ACancelledSwipeGoesBackAndAFailedOneDoesNothing) {
  show();
  page().setHistory({}, "https://shop.example/p/1");
  world.runUntilIdle();

  user.swipeFromLeftEdge(ui::GestureState::failed);
  world.runUntilIdle();
  EXPECT_TRUE(page().evaluatedScripts().empty());
  EXPECT_EQ(world.system().haptics, 0);

  user.swipeFromLeftEdge(ui::GestureState::cancelled);
  world.runUntilIdle();
  EXPECT_EQ(page().evaluatedScripts().size(), 1u);
  EXPECT_EQ(world.system().haptics, 1);
}

TEST_F(StoreTest, TheEdgeSwipeWorksWhileAScrollViewScrolls) {
  auto store = show();
  auto& edge = *store->view()->gestureRecognizers().at(0);

  class PageScroller : public ui::ScrollView {};
  auto scroller = std::make_shared<PageScroller>();
  store->view()->addSubview(scroller);
  EXPECT_TRUE(store->gestureRecognizerShouldRecognizeSimultaneously(
      edge, *scroller->panGestureRecognizer()));

  auto plain = ui::View::make();
  auto tapLike = std::make_shared<ui::PanGestureRecognizer>();
  plain->addGestureRecognizer(tapLike);
  EXPECT_FALSE(store->gestureRecognizerShouldRecognizeSimultaneously(edge, *tapLike));
  auto detached = std::make_shared<ui::PanGestureRecognizer>();
  EXPECT_FALSE(store->gestureRecognizerShouldRecognizeSimultaneously(edge, *detached));

  // As the user's swipe sees it: the scroll view's pan may run beside the edge swipe.
  auto result = user.swipeFromLeftEdge(ui::GestureState::changed);
  EXPECT_EQ(result.recognizers, 1);
  EXPECT_EQ(result.simultaneous, std::vector<bool>{true});
}

// --- The message channel ---

TEST_F(StoreTest, OnlyTheOpenNetworkSettingsActionFromATrustedPageOpensSettings) {
  struct Case {
    const char* name;
    const char* page;
    ScriptValue body;
    bool opens;
  };
  const Case cases[] = {
      {"storefront page", "https://shop.example/p/1", openSettingsBody(), true},
      {"subdomain", "https://eu.shop.example/", openSettingsBody(), true},
      {"the offline page", kOffline, openSettingsBody(), true},
      {"a localhost page", "http://localhost:3000/dev", openSettingsBody(), true},
      {"a 127.0.0.1 page", "http://127.0.0.1/x", openSettingsBody(), true},
      {"a stray percent sign", "https://shop.example/p/50%off?x=1%#y%", openSettingsBody(), true},
      {"other keys are ignored", "https://shop.example/",
       ScriptValue::dictionary({{"action", ScriptValue::text("openNetworkSettings")},
                                {"from", ScriptValue::number(2)}}),
       true},
      {"another host", "https://elsewhere.example/", openSettingsBody(), false},
      {"a look-alike host", "https://shop.example.evil.example/", openSettingsBody(), false},
      {"plain-text body", "https://shop.example/", ScriptValue::text("openNetworkSettings"), false},
      {"array body", "https://shop.example/",
       ScriptValue::array({ScriptValue::text("openNetworkSettings")}), false},
      {"no action", "https://shop.example/",
       ScriptValue::dictionary({{"type", ScriptValue::text("openNetworkSettings")}}), false},
      {"action not text", "https://shop.example/",
       ScriptValue::dictionary({{"action", ScriptValue::boolean(true)}}), false},
      {"another action", "https://shop.example/",
       ScriptValue::dictionary({{"action", ScriptValue::text("openSettings")}}), false},
      {"action in another case", "https://shop.example/",
       ScriptValue::dictionary({{"action", ScriptValue::text("OpenNetworkSettings")}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimWorld local;
    auto& web = showStoreIn(local);
    web.setHistory({}, c.page);
    local.runUntilIdle();
    EXPECT_TRUE(web.postMessage("nuvoNative", c.body));
    local.runUntilIdle();
    EXPECT_EQ(local.system().openedURLs,
              c.opens ? std::vector<std::string>{"app-settings:"} : std::vector<std::string>{});
  }
}

TEST_F(StoreTest, MessagesUnderAnotherNameAreIgnored) {
  auto store = show();
  EXPECT_FALSE(page().postMessage("nuvo", openSettingsBody()));
  // Should one reach the screen anyway, the name is checked again.
  store->didReceiveScriptMessage(*page().userContentController(), {"other", openSettingsBody()});
  world.runUntilIdle();
  EXPECT_TRUE(world.system().openedURLs.empty());
}

// Whether a message is wanted is settled before its body is read: a page that may not
// use the channel makes the app copy nothing of what it posts, however large.
TEST_F(StoreTest, MessagesFromPagesThatMayNotAskAreNeverRead) {
  auto store = show();
  const ScriptValue huge =
      ScriptValue::dictionary({{"action", ScriptValue::text("openNetworkSettings")},
                               {"pad", ScriptValue::text(std::string(1 << 20, 'x'))}});
  struct Case {
    const char* page;
    bool read;
  };
  const Case cases[] = {{"https://elsewhere.example/", false},
                        {"https://shop.example.evil.example/", false},
                        {"https://shop.example/p/1", true},
                        {kOffline, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    page().setHistory({}, c.page);
    world.runUntilIdle();
    const int before = page().readMessages();
    EXPECT_TRUE(page().postMessage("nuvoNative", huge));
    world.runUntilIdle();
    EXPECT_EQ(page().readMessages() - before, c.read ? 1 : 0);
  }
  EXPECT_EQ(world.system().openedURLs.size(), 2u);

  // Nor is anything read once the screen has gone.
  auto& web = page();
  store.reset();
  app::AppRouter::shared().setRoot(std::make_shared<ui::ViewController>(), false);
  world.runUntilIdle();
  const int before = web.readMessages();
  EXPECT_TRUE(web.postMessage("nuvoNative", openSettingsBody()));
  EXPECT_EQ(web.readMessages(), before);
}

TEST_F(StoreTest, ASettingsAddressThatIsNoURLOpensNothing) {
  world.system().settingsURL = "";
  auto store = show();
  page().postMessage("nuvoNative", openSettingsBody());
  world.runUntilIdle();
  EXPECT_TRUE(world.system().openedURLs.empty());
}

// --- Lifetime ---

TEST_F(StoreTest, AScreenReleasedWhileTheBackScriptRunsIsNotRevived) {
  auto store = show();
  std::weak_ptr<StoreViewController> weak = store;
  store.reset();
  auto web = world.webViews().all().back();
  web->setHistory({"https://shop.example/"}, "https://shop.example/p/1");
  web->scriptDuration = 1.0;
  world.runUntilIdle();
  user.swipeFromLeftEdge(ui::GestureState::ended);
  ASSERT_EQ(web->evaluatedScripts().size(), 1u);

  // The router installs another screen while the script runs.
  app::AppRouter::shared().setRoot(std::make_shared<ui::ViewController>(), false);
  world.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  world.advance(2.0);
  EXPECT_EQ(web->goBackCount(), 0);
  EXPECT_EQ(world.system().haptics, 0);

  // Its handler stays registered with the page and drops what the page posts.
  EXPECT_TRUE(web->postMessage("nuvoNative", openSettingsBody()));
  world.runUntilIdle();
  EXPECT_TRUE(world.system().openedURLs.empty());
  // Nor does the rest of the screen hear anything any more.
  EXPECT_EQ(world.notificationCenter().observerCount(platform::kApplicationDidBecomeActive), 0u);
  forgetStoreLoaded();
  web->followLink("https://shop.example/p/9");
  world.runUntilIdle();
  EXPECT_FALSE(storeLoaded());
}

// --- Opened URLs ---

TEST_F(StoreTest, AnOpenedStorefrontURLIsShownAndAnyOtherIsIgnored) {
  show();
  auto scene = world.makeWindowScene();
  world.sceneDelegate()->openURLContexts(
      scene, {{*base::Url::parse("https://elsewhere.example/x")}, {*base::Url::parse(kOffline)}});
  world.runUntilIdle();
  EXPECT_EQ(loads(), std::vector<std::string>{kHome});

  // On the store's host, but script to run in the page shown, a local file, or a page of
  // the engine's own: none is loaded, one at a time or together.
  const char* hostile[] = {
      "javascript://shop.example/%0afetch('//evil.example');"
      "window.NuvoAndroid.openNetworkSettings()",
      "JAVASCRIPT://shop.example/%0aalert(1)",
      "file://shop.example/etc/passwd",
      "data://shop.example/text/html,x",
      "blob:https://shop.example/0b1c",
      "about://shop.example/",
      "view-source:https://shop.example/",
      "ftp://shop.example/",
      "app://shop.example/",
      "https://user:pw@shop.example/"};
  std::vector<platform::UrlContext> all;
  for (const char* text : hostile) {
    auto url = base::Url::parse(text);
    ASSERT_TRUE(url) << text;
    world.sceneDelegate()->openURLContexts(scene, {{*url}});
    world.runUntilIdle();
    EXPECT_EQ(loads(), std::vector<std::string>{kHome}) << text;
    all.push_back({*url});
  }
  world.sceneDelegate()->openURLContexts(scene, all);
  world.runUntilIdle();
  EXPECT_EQ(loads(), std::vector<std::string>{kHome});
  EXPECT_TRUE(page().evaluatedScripts().empty());

  world.sceneDelegate()->openURLContexts(scene,
                                         {{*base::Url::parse("https://eu.shop.example/deal")}});
  world.runUntilIdle();
  EXPECT_EQ(loads().back(), "https://eu.shop.example/deal");
  EXPECT_EQ(page().shownPage()->string(), "https://eu.shop.example/deal");
}

// --- Failed loads and whole launches ---

TEST_F(StoreTest, AFailedStorefrontLoadIsReportedInOrderAndRecordedByTheRule) {
  auto store = show();
  std::vector<std::string> seen;
  auto observation = page().observeURL([&] { seen.push_back(page().url()->string()); });
  forgetStoreLoaded();
  world.webNetwork().setOutcome("https://shop.example/p/2", SimLoadOutcome::networkFailure());
  page().followLink("https://shop.example/p/2");
  world.runUntilIdle();
  // The failed URL, the page before it, the offline page.
  EXPECT_EQ(seen, (std::vector<std::string>{"https://shop.example/p/2", kHome, kOffline}));
  // Every storefront URL the web view reports counts, the failed one included; the offline
  // page does not. The page shown before the failure was reported last, so the recovery
  // returns to it.
  EXPECT_TRUE(storeLoaded());
  world.webNetwork().clearOutcomes();
  setOnline(true, true);
  becomeActive();
  EXPECT_EQ(loads(),
            (std::vector<std::string>{kHome, "https://shop.example/p/2", kOffline, kHome}));
}

TEST_F(StoreTest, AFreshInstallWhoseStartPageFailsShowsTheOfflinePage) {
  world.defaults().setBool(Prefs::kConsentGiven, true);
  world.defaults().setBool(Prefs::kPermissionsDone, true);
  world.setReachable(true);
  world.webNetwork().setHostOutcome("shop.example", SimLoadOutcome::networkFailure());
  world.launch();
  world.deliverPathAndRun(kWifi);
  world.advance(2.5 + 0.28);
  ASSERT_NE(std::dynamic_pointer_cast<StoreViewController>(world.root()), nullptr);
  world.runUntilIdle();
  EXPECT_EQ(loads(), (std::vector<std::string>{kHome, kOffline}));
  EXPECT_EQ(page().shownPage()->string(), kOffline);
}

TEST_F(StoreTest, ALaterLaunchOfflineShowsTheStoreWithTheOfflinePageThenRecovers) {
  world.defaults().setBool(Prefs::kConsentGiven, true);
  world.defaults().setBool(Prefs::kPermissionsDone, true);
  world.defaults().setBool(Prefs::kStoreLoaded, true);
  world.webNetwork().setAvailable(false);
  world.launch();
  world.deliverPathAndRun(kNoPath);
  world.advance(2.5 + 0.28);
  ASSERT_NE(std::dynamic_pointer_cast<StoreViewController>(world.root()), nullptr);
  world.runUntilIdle();
  EXPECT_EQ(page().shownPage()->string(), kOffline);

  // Still offline: the page stays.
  becomeActive();
  EXPECT_EQ(page().shownPage()->string(), kOffline);

  // The network returns, the user comes back to the app.
  world.webNetwork().setAvailable(true);
  world.deliverPathAndRun(kWifi);
  becomeActive();
  EXPECT_EQ(loads(), (std::vector<std::string>{kHome, kOffline, kHome}));
  EXPECT_EQ(page().shownPage()->string(), kHome);
}

}  // namespace
}  // namespace veranto
