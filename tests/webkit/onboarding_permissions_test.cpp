// The whole road on the desktop: the page's request for the location is refused until the
// onboarding has asked (a real prompt, answered here) and the user allowed it, and then
// granted; a page on another host is refused either way. The page's request itself never
// prompts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/services/permission_centre.h"
#include "app/services/singletons.h"
#include "backends/gtk/desktop_permissions.h"
#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/widget_search.h"
#include "backends/webkit/webkit_module_impl.h"
#include "ui/toolkit.h"
#include "webkit_test_support.h"

namespace veranto {
namespace {

using test::evaluate;
using test::evaluateText;
using test::spinUntil;
using test::waitForPage;

// Stands in for the system's location service: it hands WebKit one fixed position at once, and
// TRUE reports that updates have started. The page's success callback can therefore run on a
// machine with no location source.
gboolean providePosition(WebKitGeolocationManager* manager, gpointer) {
  WebKitGeolocationPosition* position = webkit_geolocation_position_new(59.91, 10.75, 5);
  webkit_geolocation_manager_update_position(manager, position);
  webkit_geolocation_position_free(position);
  return TRUE;
}

using gtk::findButton;

class OnboardingPermissionsTest : public ::testing::Test {
 protected:
  // The permission services and the module's permission check are both built from this one
  // platform, so an answer given in the prompt is the one a later page request meets.
  OnboardingPermissionsTest() {
    gtk::DesktopPlatformOptions platformOptions;
    platformOptions.defaultsInMemory = true;
    platform = gtk::makeDesktopPlatform(platformOptions);
    platform::Platform::install(platform);
    app::resetSingletons();
    permissions = gtk::desktopPermissionServices(*platform);

    auto options = test::ephemeralOptions();
    // Only the host counts, not the port. A URL without a host is no storefront page, and testing
    // for that first keeps the dereference valid.
    options.isStorefrontPage = [](const base::Url& url) {
      return url.host() && *url.host() == "127.0.0.1";
    };
    options.checkPermission = webkit::permissionCheckFromPorts(*platform);
    module = std::make_unique<webkit::WebKitModuleImpl>(options);
    // Connected before the first engine exists, so no page can start the geolocation manager
    // without this handler.
    g_signal_connect(webkit_web_context_get_geolocation_manager(module->shared()->context), "start",
                     G_CALLBACK(providePosition), nullptr);
    store.page("/", "<title>store</title>");
    other.page("/", "<title>other</title>");
  }
  // Takes things down from the user inward: the window before the engine whose widget it shows,
  // the engine before its module, and the platform last, once it is no longer installed.
  ~OnboardingPermissionsTest() override {
    window.reset();
    engine.reset();
    module.reset();
    app::resetSingletons();
    permissions.reset();
    ui::Toolkit::install(nullptr);
    platform::Platform::install(nullptr);
    platform.reset();
  }

  // Returns "position", "error " with the code, or the load failure text. Each call uses a new
  // engine from the same module, so no page state carries over, while the user's recorded answer
  // does.
  std::string locationAnswerOn(const std::string& page) {
    window.reset();
    engine = module->makeEngine();
    window = std::make_unique<test::EngineWindow>(engine->widget());
    engine->load(platform::WebRequest{*base::Url::parse(page)});
    if (!waitForPage(*engine, page)) return "<page did not load>";
    evaluate(*engine,
             "window.__answer = 'pending'; navigator.geolocation.getCurrentPosition("
             "  function (p) { window.__answer = 'position'; },"
             "  function (e) { window.__answer = 'error ' + e.code; });");
    std::string answer;
    // The result of the wait is not checked: if no callback runs in time, "pending" is returned
    // and the caller's comparison fails showing it.
    spinUntil([&] {
      answer = evaluateText(*engine, "String(window.__answer)");
      return answer != "pending";
    });
    // A page's request never puts a question to the user.
    EXPECT_EQ(permissions->prompter().currentPrompt(), nullptr);
    return answer;
  }

  std::shared_ptr<platform::Platform> platform;
  std::shared_ptr<gtk::DesktopPermissionServices> permissions;
  test::PageServer store;
  test::PageServer other{"127.0.0.2"};
  std::unique_ptr<webkit::WebKitModuleImpl> module;
  std::shared_ptr<webkit::WebKitWebViewEngine> engine;
  std::unique_ptr<test::EngineWindow> window;
};

TEST_F(OnboardingPermissionsTest, LocationForThePageOnlyAfterTheOnboardingGotItAllowed) {
  // Error 1 is the geolocation API's PERMISSION_DENIED.
  EXPECT_EQ(locationAnswerOn(store.url("/")), "error 1");
  EXPECT_EQ(locationAnswerOn(other.url("/")), "error 1");

  // The onboarding asks; the user allows.
  bool done = false;
  app::PermissionCentre::shared().request(app::PermissionKind::location, [&] { done = true; });
  GtkWindow* prompt = permissions->prompter().currentPrompt();
  ASSERT_NE(prompt, nullptr);
  GtkWidget* allow = findButton(GTK_WIDGET(prompt), "Allow");
  ASSERT_NE(allow, nullptr);
  // Emitting the signal runs the button's handlers without a pointer event.
  g_signal_emit_by_name(allow, "clicked");
  ASSERT_TRUE(spinUntil([&] { return done; }));

  EXPECT_EQ(locationAnswerOn(store.url("/")), "position");
  // The user's answer is now yes, so only the host rule can refuse this page.
  EXPECT_EQ(locationAnswerOn(other.url("/")), "error 1");

  // Turned off again in the settings page: refused again.
  permissions->record().setAnswer(gtk::DesktopPermission::location, gtk::PermissionAnswer::denied);
  EXPECT_EQ(locationAnswerOn(store.url("/")), "error 1");
}

}  // namespace
}  // namespace veranto
