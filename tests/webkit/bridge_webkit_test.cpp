// The bridge on real WebKit: a start page that cannot load brings up the bundled offline
// page, a superseded one does not, and a web process that is killed again and again is
// given the page back three times before the offline page shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/webkit/webkit_module_impl.h"
#include "bridge/bridge_view_controller.h"
#include "testing/sim_world.h"
#include "webkit_test_support.h"

namespace veranto {
namespace {

using test::evaluateText;
using test::spinUntil;
using test::waitForPage;

constexpr const char* kOffline = "app://localhost/offline.html";

class StartPageBridge : public bridge::BridgeViewController {
 public:
  explicit StartPageBridge(std::string start) : start_(std::move(start)) {}
  bool acceptsOpenedURL(const base::Url&) const override { return true; }

 protected:
  std::optional<base::Url> startURL() const override { return base::Url::parse(start_); }

 private:
  std::string start_;
};

// The simulated platform with the real engine behind makeWebView. Only the web view is
// real here; the bridge's clock is the simulation's, so "within ten seconds" is exact.
class BridgeOnWebKitTest : public ::testing::Test {
 protected:
  BridgeOnWebKitTest() : module(test::ephemeralOptions()) {
    world.platform().makeWebView = [this] {
      engine = module.makeEngine();
      window = std::make_unique<test::EngineWindow>(engine->widget());
      failures = engine->observeLoadFailures(
          [this](const platform::LoadFailure& failure) { failureKinds.push_back(failure.kind); });
      return engine;
    };
  }
  ~BridgeOnWebKitTest() override {
    controller.reset();
    window.reset();
    engine.reset();
  }

  void start(const std::string& url) {
    controller = std::make_shared<StartPageBridge>(url);
    controller->loadViewIfNeeded();
    ASSERT_EQ(controller->webView(), engine);
  }

  std::string pageTitle() { return evaluateText(*engine, "document.title"); }

  sim::SimWorld world;
  webkit::WebKitModuleImpl module;
  test::PageServer server;
  std::shared_ptr<webkit::WebKitWebViewEngine> engine;
  std::unique_ptr<test::EngineWindow> window;
  std::shared_ptr<StartPageBridge> controller;
  platform::Observation failures;
  std::vector<platform::LoadErrorKind> failureKinds;
};

TEST_F(BridgeOnWebKitTest, AStartPageThatCannotBeReachedShowsTheBundledOfflinePage) {
  start("http://127.0.0.1:" + std::to_string(test::refusedPort()) + "/");
  ASSERT_TRUE(waitForPage(*engine, kOffline));
  EXPECT_EQ(pageTitle(), "Store unavailable");
  EXPECT_EQ(failureKinds, std::vector<platform::LoadErrorKind>{platform::LoadErrorKind::network});
}

TEST_F(BridgeOnWebKitTest, ASupersededStartPageDoesNotShowTheOfflinePage) {
  server.slowPage("/", "<title>start</title>", 5);
  server.page("/sale", "<title>sale</title>");
  start(server.url("/"));
  ASSERT_TRUE(spinUntil([&] { return server.requests("/") > 0; }));
  ASSERT_TRUE(controller->openURL(*base::Url::parse(server.url("/sale"))));
  ASSERT_TRUE(spinUntil([&] { return !failureKinds.empty(); }));
  ASSERT_TRUE(waitForPage(*engine, server.url("/sale")));
  test::drainMainContext();
  EXPECT_EQ(failureKinds, std::vector<platform::LoadErrorKind>{platform::LoadErrorKind::cancelled});
  EXPECT_EQ(engine->url()->string(), server.url("/sale"));
  EXPECT_EQ(pageTitle(), "sale");
}

TEST_F(BridgeOnWebKitTest, AKilledWebProcessGetsThePageBackThreeTimesThenTheOfflinePage) {
  server.page("/", "<title>shop</title>");
  const auto before = test::currentWebProcesses();
  start(server.url("/"));
  ASSERT_TRUE(waitForPage(*engine, server.url("/")));

  int kills = 0;
  auto killWebProcess = [&] {
    auto pids = test::newWebProcesses(before);
    ASSERT_FALSE(pids.empty());
    for (int pid : pids)
      kill(pid, SIGKILL);
    ++kills;
  };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const int requestsBefore = server.requests("/");
    killWebProcess();
    ASSERT_TRUE(spinUntil([&] { return server.requests("/") > requestsBefore; }));
    ASSERT_TRUE(waitForPage(*engine, server.url("/")));
    EXPECT_EQ(pageTitle(), "shop");
  }
  // The fourth within ten seconds (virtual: the simulation's clock has not moved).
  const int requestsBefore = server.requests("/");
  killWebProcess();
  ASSERT_TRUE(waitForPage(*engine, kOffline));
  EXPECT_EQ(pageTitle(), "Store unavailable");
  EXPECT_EQ(server.requests("/"), requestsBefore);
  EXPECT_EQ(kills, 4);
}

}  // namespace
}  // namespace veranto
