// A page's requests for the location, the camera and notifications: granted exactly on a
// storefront or bundled page and when the user's answers allow the kind; everything else
// is denied, and nothing is asked of the user.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/webkit/webkit_module_impl.h"
#include "webkit_test_support.h"

namespace veranto {
namespace {

using test::evaluate;
using test::evaluateText;
using test::spinUntil;
using test::waitForPage;
using webkit::PagePermission;

constexpr const char* kOffline = "app://localhost/offline.html";

gboolean providePosition(WebKitGeolocationManager* manager, gpointer) {
  // A fixed position instead of the system's location service.
  WebKitGeolocationPosition* position = webkit_geolocation_position_new(59.91, 10.75, 5);
  webkit_geolocation_manager_update_position(manager, position);
  webkit_geolocation_position_free(position);
  return TRUE;
}

class PagePermissionsTest : public ::testing::Test {
 protected:
  PagePermissionsTest() : module(options()) {
    webkit_settings_set_enable_mock_capture_devices(module.shared()->settings, TRUE);
    g_signal_connect(webkit_web_context_get_geolocation_manager(module.shared()->context), "start",
                     G_CALLBACK(providePosition), nullptr);
    server.page("/", "<title>store</title>");
    other.page("/", "<title>elsewhere</title>");
  }

  webkit::WebKitModuleOptions options() {
    auto options = test::ephemeralOptions();
    options.isStorefrontPage = [](const base::Url& url) {
      return url.host() && *url.host() == "127.0.0.1";
    };
    options.checkPermission = [this](PagePermission kind, std::function<void(bool)> answer) {
      asked.push_back(kind);
      // Like the notification settings, the answer comes on a later turn.
      g_idle_add_once(
          [](gpointer data) {
            auto* call = static_cast<std::pair<std::function<void(bool)>, bool>*>(data);
            call->first(call->second);
            delete call;
          },
          new std::pair<std::function<void(bool)>, bool>(std::move(answer),
                                                         granted[static_cast<int>(kind)]));
    };
    return options;
  }

  // A fresh view on `page`, then `request` (a script that sets window.__answer).
  std::string answerOn(const std::string& page, const std::string& request) {
    window.reset();
    engine = module.makeEngine();
    window = std::make_unique<test::EngineWindow>(engine->widget());
    engine->load(platform::WebRequest{*base::Url::parse(page)});
    if (!waitForPage(*engine, page)) return "<page did not load>";
    evaluate(*engine, "window.__answer = 'pending'; " + request);
    std::string answer;
    spinUntil([&] {
      answer = evaluateText(*engine, "String(window.__answer)");
      return answer != "pending";
    });
    return answer;
  }

  test::PageServer server;
  test::PageServer other{"127.0.0.2"};
  webkit::WebKitModuleImpl module;
  std::shared_ptr<webkit::WebKitWebViewEngine> engine;
  std::unique_ptr<test::EngineWindow> window;
  bool granted[3] = {false, false, false};
  std::vector<PagePermission> asked;
};

constexpr const char* kLocationRequest =
    "navigator.geolocation.getCurrentPosition("
    "  function (p) { window.__answer = 'position ' + p.coords.latitude; },"
    "  function (e) { window.__answer = 'error ' + e.code; });";
constexpr const char* kCameraRequest =
    "navigator.mediaDevices.getUserMedia({video: true}).then("
    "  function (s) { window.__answer = 'stream'; s.getTracks().forEach(t => t.stop()); },"
    "  function (e) { window.__answer = e.name; });";
constexpr const char* kCameraAndMicrophoneRequest =
    "navigator.mediaDevices.getUserMedia({video: true, audio: true}).then("
    "  function (s) { window.__answer = 'stream'; s.getTracks().forEach(t => t.stop()); },"
    "  function (e) { window.__answer = e.name; });";
constexpr const char* kNotificationRequest =
    "Notification.requestPermission().then(function (p) { window.__answer = p; });";

TEST_F(PagePermissionsTest, LocationIsGrantedOnTrustedPagesOnlyAndOnlyWithTheUsersAnswer) {
  struct Case {
    const char* name;
    std::string page;
    bool granted;
    std::string answer;
  };
  const std::string denied = "error 1";  // PERMISSION_DENIED
  const std::string position = "position 59.91";
  const Case cases[] = {
      {"storefront, not granted", server.url("/"), false, denied},
      {"storefront, granted", server.url("/"), true, position},
      {"bundled page, granted", kOffline, true, position},
      {"another host, not granted", other.url("/"), false, denied},
      {"another host, granted", other.url("/"), true, denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    granted[0] = c.granted;
    asked.clear();
    EXPECT_EQ(answerOn(c.page, kLocationRequest), c.answer);
    // The page on another host is a secure context too: it is refused here, not by WebKit.
    EXPECT_EQ(evaluateText(*engine, "String(window.isSecureContext)"), "true");
  }
}

TEST_F(PagePermissionsTest, TheCameraIsGrantedForVideoAloneAndNotificationsLikeLocation) {
  granted[1] = true;
  EXPECT_EQ(answerOn(server.url("/"), kCameraRequest), "stream");
  EXPECT_EQ(answerOn(other.url("/"), kCameraRequest), "NotAllowedError");
  // The app holds no answer about the microphone.
  EXPECT_EQ(answerOn(server.url("/"), kCameraAndMicrophoneRequest), "NotAllowedError");
  granted[1] = false;
  EXPECT_EQ(answerOn(server.url("/"), kCameraRequest), "NotAllowedError");

  // Without a notification service on the session bus (as under Xvfb here) WebKit answers
  // "denied" by itself and never asks; where it asks, the record's answer decides.
  granted[2] = true;
  asked.clear();
  const std::string onStore = answerOn(server.url("/"), kNotificationRequest);
  EXPECT_EQ(onStore, asked.empty() ? "denied" : "granted");
  EXPECT_EQ(answerOn(other.url("/"), kNotificationRequest), "denied");
}

// The request is kept until the record answers: an answer after the page has gone is
// harmless (and grants nothing to the page shown then).
TEST_F(PagePermissionsTest, AnAnswerAfterThePageWasLeftTouchesNothing) {
  granted[0] = true;
  server.page("/leave", "<title>leave</title>");
  // The answer comes on a later turn; the page changes to another host before it does.
  window.reset();
  engine = module.makeEngine();
  window = std::make_unique<test::EngineWindow>(engine->widget());
  engine->load(platform::WebRequest{*base::Url::parse(server.url("/leave"))});
  ASSERT_TRUE(waitForPage(*engine, server.url("/leave")));
  module.shared()->options.checkPermission = [this](PagePermission,
                                                    std::function<void(bool)> answer) {
    engine->load(platform::WebRequest{*base::Url::parse(other.url("/"))});
    g_timeout_add_once(
        300,
        [](gpointer data) {
          auto* later = static_cast<std::function<void(bool)>*>(data);
          (*later)(true);
          delete later;
        },
        new std::function<void(bool)>(std::move(answer)));
  };
  evaluate(*engine, kLocationRequest);
  ASSERT_TRUE(waitForPage(*engine, other.url("/")));
  // Let the answer arrive, on the other host's page: nothing was granted to it.
  spinUntil([] { return false; }, 0.5);
  EXPECT_EQ(evaluateText(*engine, "String(window.__answer)"), "undefined");
}

}  // namespace
}  // namespace veranto
