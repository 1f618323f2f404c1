// The store screen on real WebKit: its back script against pages whose handleBack returns
// true, false or throws; the page-side object in every frame, which leaves a page's own
// openNetworkSettings alone; and the message channel, which opens the settings page for a
// trusted page and drops what another host posts; and which opened URLs reach the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/store_page_scripts.h"
#include "app/screens/store_view_controller.h"
#include "app/services/prefs.h"
#include "backends/webkit/webkit_module_impl.h"
#include "bridge/scene_delegate_forwarder.h"
#include "testing/sim_world.h"
#include "webkit_test_support.h"

namespace veranto {
namespace {

using app::Prefs;
using app::StoreViewController;
using platform::ScriptValue;
using test::evaluate;
using test::evaluateText;
using test::spinUntil;
using test::waitForPage;

// Only the web view is real; the platform is the simulation's (its system services record
// what is opened and each haptic). The store lives on 127.0.0.1 over plain http.
class StoreOnWebKitTest : public ::testing::Test {
 protected:
  StoreOnWebKitTest() : module(options()) {
    auto bundle = sim::SimWorld::defaultBundle();
    bundle.values["StoreHost"] = std::string("127.0.0.1");
    bundle.values["StorePort"] = static_cast<std::int64_t>(store.port());
    bundle.values["StoreScheme"] = std::string("http");
    world.setBundle(bundle);
    world.platform().makeWebView = [this] {
      engine = module.makeEngine();
      window = std::make_unique<test::EngineWindow>(engine->widget());
      return engine;
    };
    store.page("/", "<title>home</title>");
  }
  ~StoreOnWebKitTest() override {
    screen.reset();
    window.reset();
    engine.reset();
  }

  static webkit::WebKitModuleOptions options() { return test::ephemeralOptions(); }

  // The store screen on its home page.
  void open() {
    screen = std::make_shared<StoreViewController>();
    screen->loadViewIfNeeded();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(waitForPage(*engine, store.url("/")));
  }

  void show(const std::string& url) {
    auto parsed = base::Url::parse(url);
    ASSERT_TRUE(parsed) << url;
    engine->load(platform::WebRequest{*parsed});
    ASSERT_TRUE(waitForPage(*engine, url)) << url;
  }

  sim::SimWorld world;
  test::PageServer store;
  test::PageServer other{"127.0.0.2"};
  webkit::WebKitModuleImpl module;
  std::shared_ptr<webkit::WebKitWebViewEngine> engine;
  std::unique_ptr<test::EngineWindow> window;
  std::shared_ptr<StoreViewController> screen;
};

// The back script's value by what the page's handleBack does, and what the back swipe
// makes of it: the page's own step, a step back in the history, or the haptic on the
// first page.
TEST_F(StoreOnWebKitTest, TheBackScriptAsksThePageAndTheSwipeFollowsItsAnswer) {
  struct Case {
    const char* name;
    const char* pageScript;
    const char* scriptValue;
    bool stepsBack;
  };
  const Case cases[] = {
      {"handled", "window.NuvoApp = {handleBack: function () { return true; }};", "1", false},
      {"truthy object", "window.NuvoApp = {handleBack: function () { return {}; }};", "1", false},
      {"not handled", "window.NuvoApp = {handleBack: function () { return false; }};", "0", true},
      {"throws", "window.NuvoApp = {handleBack: function () { throw new Error('x'); }};", "0",
       true},
      {"not a function", "window.NuvoApp = {handleBack: 1};", "0", true},
      {"no page object", "", "0", true},
  };
  open();
  int page = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/p/" + std::to_string(++page);
    store.page(path, std::string("<title>p</title><script>") + c.pageScript + "</script>");
    show(store.url(path));
    ASSERT_TRUE(engine->canGoBack());

    auto evaluated = evaluate(*engine, std::string(app::kBackScript));
    ASSERT_TRUE(evaluated.completed);
    EXPECT_FALSE(evaluated.error);
    EXPECT_EQ(evaluated.result, ScriptValue::text(c.scriptValue));

    const int haptics = world.system().haptics;
    screen->handleBack();
    if (c.stepsBack) {
      // Back to the page before, loaded to the end, so the next load does not race it.
      ASSERT_TRUE(waitForPage(*engine, store.url("/")));
    } else {
      // The evaluation's completion has run once a later script has.
      evaluate(*engine, "1");
      test::drainMainContext();
      EXPECT_EQ(engine->url()->string(), store.url(path));
    }
    EXPECT_EQ(world.system().haptics, haptics);
    show(store.url("/"));
  }

  // The first page of a fresh history that does not handle the swipe: one haptic.
  window.reset();
  engine.reset();
  screen.reset();
  open();
  ASSERT_FALSE(engine->canGoBack());
  screen->handleBack();
  ASSERT_TRUE(spinUntil([&] { return world.system().haptics == 1; }));
  EXPECT_EQ(engine->url()->string(), store.url("/"));
}

TEST_F(StoreOnWebKitTest, ThePageSideObjectIsInEveryFrameAndLeavesAPagesOwnAlone) {
  store.page("/own", R"(<script>
      window.NuvoAndroid = {openNetworkSettings: function () { window.__own = true; }};
    </script><iframe id=f src="/frame"></iframe>)");
  store.page("/frame", "<p>frame</p>");
  open();
  show(store.url("/own"));
  ASSERT_TRUE(spinUntil([&] {
    return evaluateText(*engine, "document.getElementById('f').contentDocument.readyState") ==
           "complete";
  }));

  // The page's own function stays, and calling it posts nothing.
  evaluate(*engine, "window.NuvoAndroid.openNetworkSettings()");
  EXPECT_EQ(evaluateText(*engine, "String(window.__own)"), "true");
  test::drainMainContext();
  EXPECT_TRUE(world.system().openedURLs.empty());

  // The frame has the injected one, and it reaches the native side: the page shown is
  // trusted, so the settings page opens.
  EXPECT_EQ(evaluateText(*engine,
                         "typeof document.getElementById('f').contentWindow.NuvoAndroid"
                         ".openNetworkSettings"),
            "function");
  evaluate(*engine, "document.getElementById('f').contentWindow.NuvoAndroid.openNetworkSettings()");
  ASSERT_TRUE(spinUntil([&] { return !world.system().openedURLs.empty(); }));
  EXPECT_EQ(world.system().openedURLs, std::vector<std::string>{"app-settings:"});
}

TEST_F(StoreOnWebKitTest, MessagesOpenTheSettingsPageForTrustedPagesOnly) {
  const std::string post =
      "window.webkit.messageHandlers.nuvoNative.postMessage({action: 'openNetworkSettings'})";
  other.page("/", "<title>other</title>");
  open();

  // From another host, whatever it posts: nothing opens.
  show(other.url("/"));
  evaluate(*engine, post);
  evaluate(*engine, "window.NuvoAndroid.openNetworkSettings()");
  evaluate(*engine, "window.webkit.messageHandlers.nuvoNative.postMessage('openNetworkSettings')");
  // Each message has been handled once a message posted after them has.
  evaluate(*engine, "1");
  test::drainMainContext();
  EXPECT_TRUE(world.system().openedURLs.empty());

  // From the store's own page and from the bundled offline page: it opens.
  show(store.url("/"));
  evaluate(*engine, post);
  ASSERT_TRUE(spinUntil([&] { return world.system().openedURLs.size() == 1; }));
  show("app://localhost/offline.html");
  evaluate(*engine, "window.NuvoAndroid.openNetworkSettings()");
  ASSERT_TRUE(spinUntil([&] { return world.system().openedURLs.size() == 2; }));
  EXPECT_EQ(world.system().openedURLs,
            (std::vector<std::string>{"app-settings:", "app-settings:"}));
}

// An opened URL on the store's host that is script or a file: the web view would run the
// script inside the store's page and show the file. Neither reaches it; a page of the
// store does.
TEST_F(StoreOnWebKitTest, OnlyTheStoresOwnPagesOpenFromOutside) {
  store.page("/sale", "<title>sale</title>");
  open();
  evaluate(*engine, "window.__ran = 'no'");
  const std::string authority = "127.0.0.1:" + std::to_string(store.port());
  auto& forwarder = bridge::SceneDelegateForwarder::shared();
  for (const std::string& text : {"javascript://" + authority + "/%0awindow.__ran='yes'",
                                  "JAVASCRIPT://" + authority + "/%0awindow.__ran='yes'",
                                  std::string("file://127.0.0.1/etc/passwd")}) {
    auto url = base::Url::parse(text);
    ASSERT_TRUE(url) << text;
    forwarder.openURLContexts(nullptr, {{*url}});
    // A load it had been given would have started, and a script run, once a later
    // script has.
    evaluate(*engine, "1");
    test::drainMainContext();
    EXPECT_EQ(evaluateText(*engine, "String(window.__ran)"), "no") << text;
    EXPECT_EQ(engine->url()->string(), store.url("/")) << text;
  }

  forwarder.openURLContexts(nullptr, {{*base::Url::parse(store.url("/sale"))}});
  ASSERT_TRUE(waitForPage(*engine, store.url("/sale")));
}

// The engine keeps a '%' that starts no escape as it is in the URL it reports: such a
// page is still the store's, recorded as loaded and trusted with the message channel.
TEST_F(StoreOnWebKitTest, APageWithAStrayPercentSignIsTheStoresOwn) {
  store.page("/sale", "<title>sale</title>");
  store.page("/p/50%off", "<title>half</title>");
  open();
  for (const std::string path : {"/sale?off=50%", "/sale#q=100%", "/p/50%off"}) {
    SCOPED_TRACE(path);
    world.defaults().values.erase(Prefs::kStoreLoaded);
    const int opened = static_cast<int>(world.system().openedURLs.size());
    show(store.url(path));
    ASSERT_TRUE(engine->url());
    EXPECT_EQ(engine->url()->string(), store.url(path));
    EXPECT_TRUE(world.defaults().boolValue(Prefs::kStoreLoaded).value_or(false));
    evaluate(*engine, "window.NuvoAndroid.openNetworkSettings()");
    ASSERT_TRUE(spinUntil(
        [&] { return static_cast<int>(world.system().openedURLs.size()) == opened + 1; }));
  }
}

// The start page loaded before the screen exists, into the view the screen then adopts:
// one web view, one request, the page-side object from the first document on, and the
// store's rules from the adoption.
TEST_F(StoreOnWebKitTest, APreloadedStartPageIsAdoptedWithItsScriptsAndOneRequest) {
  int made = 0;
  auto makeEngine = world.platform().makeWebView;
  world.platform().makeWebView = [&, makeEngine] {
    ++made;
    return makeEngine();
  };
  world.defaults().values.erase(Prefs::kStoreLoaded);
  StoreViewController::preload();
  ASSERT_TRUE(engine);
  ASSERT_TRUE(waitForPage(*engine, store.url("/")));
  EXPECT_EQ(evaluateText(*engine, "typeof window.NuvoAndroid.openNetworkSettings"), "function");
  EXPECT_FALSE(world.defaults().boolValue(Prefs::kStoreLoaded).value_or(false));

  screen = std::make_shared<StoreViewController>();
  screen->loadViewIfNeeded();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(screen->webView(), engine);
  EXPECT_TRUE(world.defaults().boolValue(Prefs::kStoreLoaded).value_or(false));
  EXPECT_TRUE(spinUntil([&] { return store.requests("/") >= 1; }));
  test::drainMainContext();
  EXPECT_EQ(store.requests("/"), 1);
  // The store's own handler answers the page now.
  evaluate(*engine, "window.NuvoAndroid.openNetworkSettings()");
  EXPECT_TRUE(spinUntil([&] { return !world.system().openedURLs.empty(); }));
}

}  // namespace
}  // namespace veranto
