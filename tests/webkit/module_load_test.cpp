// libveranto_webkit.so as the desktop app loads it: opened at run time, its one entry point
// sets the platform's makeWebView, and its engines are GTK widgets for the renderer. The
// module's policies come from the platform: the store host of its bundle, its system
// services for links outside the app, its authorisation services for page permissions.
#include <gmodule.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/gtk/native_widget.h"
#include "backends/webkit/webkit_module.h"
#include "testing/sim_world.h"
#include "webkit_test_support.h"

namespace veranto {
namespace {

using test::spinUntil;

// Through the port only: the engine's class is the module's own.
std::string evaluateText(platform::WebViewEngine& engine, const std::string& source) {
  return test::evaluateText(engine, source);
}

// The document that answers is the one at `url`, and it has loaded.
bool waitForURL(platform::WebViewEngine& engine, const std::string& url) {
  return spinUntil([&] {
    return evaluateText(engine, "location.href + ' ' + document.readyState") == url + " complete";
  });
}

VerantoWebKitModuleInit openModule() {
  static VerantoWebKitModuleInit init = [] {
    GModule* module = g_module_open(VERANTO_WEBKIT_MODULE, G_MODULE_BIND_LOCAL);
    EXPECT_NE(module, nullptr) << g_module_error();
    gpointer symbol = nullptr;
    if (module) {
      EXPECT_TRUE(g_module_symbol(module, "veranto_webkit_module_init", &symbol));
      g_module_make_resident(module);
    }
    return reinterpret_cast<VerantoWebKitModuleInit>(symbol);
  }();
  return init;
}

TEST(WebKitModuleTest, TheLoadedModuleMakesWebViewsWithThePlatformsPolicies) {
  sim::SimWorld world;
  test::PageServer server;
  server.page("/p/1", "<title>product</title>");
  server.page("/", "<a id=store target=_blank href='" + server.url("/p/1") +
                       "'>s</a><a id=out target=_blank href='https://elsewhere.example/'>o</a>");
  auto bundle = sim::SimWorld::defaultBundle();
  bundle.values["StoreHost"] = std::string("127.0.0.1");
  world.setBundle(bundle);

  auto init = openModule();
  ASSERT_NE(init, nullptr);
  world.platform().makeWebView = nullptr;
  init(&world.platform());
  ASSERT_TRUE(world.platform().makeWebView);
  auto engine = world.platform().makeWebView();
  ASSERT_NE(engine, nullptr);
  // The renderer finds the engine's widget across the module boundary.
  auto* native = dynamic_cast<gtk::NativeWidget*>(engine.get());
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(GTK_IS_WIDGET(native->widget()));
  test::EngineWindow window(native->widget());

  engine->load(platform::WebRequest{*base::Url::parse("app://localhost/offline.html")});
  ASSERT_TRUE(waitForURL(*engine, "app://localhost/offline.html"));
  EXPECT_EQ(evaluateText(*engine, "document.title"), "Store unavailable");

  // A storefront link for a new window stays in the view; another goes to the system.
  engine->load(platform::WebRequest{*base::Url::parse(server.url("/"))});
  ASSERT_TRUE(waitForURL(*engine, server.url("/")));
  test::evaluate(*engine, "document.getElementById('out').click()");
  ASSERT_TRUE(spinUntil([&] { return !world.system().openedURLs.empty(); }));
  EXPECT_EQ(world.system().openedURLs, std::vector<std::string>{"https://elsewhere.example/"});
  test::evaluate(*engine, "document.getElementById('store').click()");
  ASSERT_TRUE(waitForURL(*engine, server.url("/p/1")));
  EXPECT_EQ(evaluateText(*engine, "document.title"), "product");
}

TEST(WebKitModuleTest, PagePermissionsFollowThePlatformsAuthorisationServices) {
  sim::SimWorld world;
  test::PageServer server;
  server.page("/", "<title>store</title>");
  auto bundle = sim::SimWorld::defaultBundle();
  bundle.values["StoreHost"] = std::string("127.0.0.1");
  world.setBundle(bundle);
  auto init = openModule();
  ASSERT_NE(init, nullptr);
  init(&world.platform());

  // Denied: error 1. Allowed: WebKit goes on to the system's location service, which
  // has nothing to give here (error 2), or a position.
  auto locationAnswer = [&] {
    auto engine = world.platform().makeWebView();
    test::EngineWindow window(dynamic_cast<gtk::NativeWidget*>(engine.get())->widget());
    engine->load(platform::WebRequest{*base::Url::parse(server.url("/"))});
    EXPECT_TRUE(waitForURL(*engine, server.url("/")));
    test::evaluate(*engine,
                   "window.__answer = 'pending'; navigator.geolocation.getCurrentPosition("
                   "  function () { window.__answer = 'position'; },"
                   "  function (e) { window.__answer = 'error ' + e.code; });");
    std::string answer;
    spinUntil([&] {
      answer = evaluateText(*engine, "String(window.__answer)");
      return answer != "pending";
    });
    return answer;
  };
  world.location().setStatus(platform::LocationAuthorizationStatus::notDetermined);
  EXPECT_EQ(locationAnswer(), "error 1");
  world.location().setStatus(platform::LocationAuthorizationStatus::authorizedWhenInUse);
  EXPECT_NE(locationAnswer(), "error 1");
  world.location().servicesEnabled = false;
  EXPECT_EQ(locationAnswer(), "error 1");
}

}  // namespace
}  // namespace veranto
