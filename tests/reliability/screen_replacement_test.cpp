// Screens replaced while something they started is still in flight: a delayed task, a
// script completion, a permission answer, the update reply. Whatever arrives after the
// router has replaced a screen runs nothing of it, and the screen is destroyed once the
// window and the work in flight have let go of it. What belongs to a service rather than
// the screen (the permission centre's flags, the checker's state) still happens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/consent_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/splash_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "app/services/app_router.h"
#include "app/services/prefs.h"
#include "app/update/update_checker.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::AppRouter;
using app::Prefs;

constexpr double kFade = AppRouter::kTransitionDuration;
constexpr const char* kOfferBody = R"({"success": true, "update_available": true,
    "latest_version_code": 46, "latest_version_name": "2.4",
    "url": "https://shop.veranto.example/get-the-app"})";

// A screen the router puts in place of the one under test.
class Replacement : public ui::ViewController {};

class ScreenReplacementTest : public ::testing::Test {
 protected:
  // The router's cross-fade to a new screen; returns when the old one is off the window.
  void replaceAndFade() {
    AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
    world.advance(kFade);
    world.runUntilIdle();
  }
  std::vector<std::string> rootsSince(std::size_t index) const {
    std::vector<std::string> names;
    for (std::size_t i = index; i < world.rootChanges().size(); ++i)
      names.push_back(world.rootChanges()[i].screen);
    return names;
  }
  bool flag(const char* key) { return world.defaults().boolValue(key).value_or(false); }

  sim::SimWorld world;
  sim::SimUser user{world};
};

// --- Delayed tasks ---

// The splash's hand-over is due 2.5 s after it appeared; the router replaces it first, and
// the hand-over falls after the fade or inside it.
TEST(ScreenReplacement, AReplacedSplashNeverHandsOver) {
  for (double replaceAt : {1.0, 2.5 - kFade / 2}) {
    SCOPED_TRACE(replaceAt);
    sim::SimWorld local;
    local.launch();
    std::weak_ptr<ui::ViewController> splash = local.root();
    ASSERT_NE(std::dynamic_pointer_cast<app::SplashViewController>(splash.lock()), nullptr);
    local.advance(replaceAt);
    AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
    local.advance(10);
    EXPECT_EQ(sim::typeName(*local.root()), "Replacement");
    EXPECT_EQ(local.rootChanges().size(), 2u);  // the splash, then the replacement
    EXPECT_TRUE(splash.expired());
  }
}

// A screen that finds on load that it is not needed hands over on the next turn; replaced
// before that turn, it hands over to nothing.
TEST(ScreenReplacement, AScreenReplacedBeforeItsNextTurnHandOverDoesNothing) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
  };
  const Case cases[] = {
      {"consent", [] { return std::make_shared<app::ConsentViewController>(false); }},
      {"permissions", [] { return std::make_shared<app::PermissionsViewController>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimWorld local;
    local.defaults().setBool(Prefs::kConsentGiven, true);
    local.defaults().setBool(Prefs::kPermissionsDone, true);
    local.launch();
    local.advance(2.5 + kFade);  // past the splash, into the store or offline screen
    const std::size_t before = local.rootChanges().size();
    auto screen = c.make();
    std::weak_ptr<ui::ViewController> weak = screen;
    AppRouter::shared().setRoot(std::move(screen), true);
    AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
    local.advance(10);
    EXPECT_EQ(sim::typeName(*local.root()), "Replacement");
    EXPECT_EQ(local.rootChanges().size(), before + 2);
    EXPECT_TRUE(weak.expired());
  }
}

// --- The offline screen ---

// The offline screen checks 0.35 s after it loaded and continues 0.6 s after the device is
// online; the router replaces it while either is pending, with the task due inside the fade
// or after it.
TEST(ScreenReplacement, AReplacedOfflineScreenNeverContinues) {
  struct Case {
    const char* name;
    double onlineAt;   // seconds after the offline screen was installed; < 0: online at once
    double replaceAt;  // seconds after the offline screen was installed
  };
  const Case cases[] = {
      {"first check due in the fade", -1, 0.2},
      {"first check due after the fade", -1, 0.01},
      {"continuation due in the fade", 0.4, 0.4 + 0.6 - kFade / 2},
      {"continuation due after the fade", 0.4, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimWorld local;
    local.defaults().setBool(Prefs::kConsentGiven, true);
    local.defaults().setBool(Prefs::kPermissionsDone, true);
    local.launch();
    local.deliverPathAndRun({false, {}});
    local.advance(2.5);  // the splash hands over: offline, so the offline screen
    ASSERT_EQ(sim::typeName(*local.root()), "OfflineViewController");
    std::weak_ptr<ui::ViewController> offline = local.root();
    const std::size_t before = local.rootChanges().size();
    const platform::NetworkPath wifi{true, {platform::InterfaceType::wifi}};
    if (c.onlineAt < 0) {
      local.deliverPathAndRun(wifi);  // before its first check
      local.advance(c.replaceAt);
    } else {
      local.advance(c.onlineAt);
      local.deliverPathAndRun(wifi);
      local.advance(c.replaceAt - c.onlineAt);
    }
    ASSERT_EQ(local.rootChanges().size(), before) << "continued before the replacement";
    AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
    local.advance(10);
    EXPECT_EQ(sim::typeName(*local.root()), "Replacement");
    EXPECT_EQ(local.rootChanges().size(), before + 1);
    EXPECT_TRUE(offline.expired());
  }
}

// --- The permissions screen ---

class PermissionsReplacement : public ScreenReplacementTest {
 protected:
  void SetUp() override {
    world.defaults().setBool(Prefs::kConsentGiven, true);
    world.setReachable(true);
    world.launch();
    world.advance(2.5 + kFade);
    world.runUntilIdle();
    ASSERT_EQ(user.screenName(), "PermissionsViewController") << user.dump();
    screen = world.root();
    changesBefore = world.rootChanges().size();
  }
  // Nothing of the screen ran: no further question, no hand-over, no flag of its own.
  void expectNothingOfTheScreenRan() {
    EXPECT_EQ(rootsSince(changesBefore), std::vector<std::string>{"Replacement"});
    EXPECT_FALSE(flag(Prefs::kPermissionsDone));
    EXPECT_TRUE(screen.expired());
  }

  std::weak_ptr<ui::ViewController> screen;
  std::size_t changesBefore = 0;
};

// The answer to each kind's prompt arrives once the screen that asked is gone (and also
// while it still fades out): the centre records that it asked, the screen asks nothing more.
TEST_F(PermissionsReplacement, AnAnswerAfterTheScreenIsGoneRecordsTheQuestionOnly) {
  // Location first: the prompt stays up until answered.
  world.location().willAnswer = std::nullopt;
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();
  ASSERT_TRUE(world.location().isPromptShowing());
  replaceAndFade();
  EXPECT_TRUE(screen.expired()) << "the question in flight holds the screen only weakly";
  world.location().answerPrompt(platform::LocationAuthorizationStatus::authorizedWhenInUse);
  world.advance(5);
  EXPECT_TRUE(flag(Prefs::kAskedLocation));
  EXPECT_EQ(world.camera().requests, 0);
  EXPECT_TRUE(world.notifications().requestedOptions.empty());
  expectNothingOfTheScreenRan();
}

TEST_F(PermissionsReplacement, ACameraAnswerFromAnotherThreadAfterTheScreenIsGone) {
  world.location().setStatus(platform::LocationAuthorizationStatus::authorizedWhenInUse);
  world.camera().willAnswer = std::nullopt;
  world.runUntilIdle();
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();
  ASSERT_TRUE(world.camera().isPromptShowing());
  replaceAndFade();
  EXPECT_TRUE(screen.expired());
  world.camera().answerPrompt(true);  // answered on a background thread
  world.advance(5);
  EXPECT_TRUE(flag(Prefs::kAskedCamera));
  EXPECT_TRUE(world.notifications().requestedOptions.empty());
  expectNothingOfTheScreenRan();
}

TEST_F(PermissionsReplacement, ANotificationAnswerWhileTheScreenFadesOut) {
  world.location().setStatus(platform::LocationAuthorizationStatus::authorizedWhenInUse);
  world.camera().status = platform::CameraAuthorizationStatus::authorized;
  world.notifications().willAnswer = std::nullopt;
  world.runUntilIdle();
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();
  ASSERT_TRUE(world.notifications().isPromptShowing());
  AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
  world.advance(kFade / 2);
  world.notifications().answerPrompt(true);  // every kind is granted now
  world.runUntilIdle();
  world.advance(5);
  EXPECT_TRUE(flag(Prefs::kAskedNotifications));
  expectNothingOfTheScreenRan();
}

// Every kind granted: the screen would continue 0.35 s later; the router replaces it first.
TEST_F(PermissionsReplacement, TheContinuationDueAfterTheReplacementNeverRuns) {
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);  // the user allows all
  world.runUntilIdle();
  ASSERT_EQ(user.screenName(), "PermissionsViewController");
  AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
  world.advance(10);
  expectNothingOfTheScreenRan();
}

// --- The store screen's back script ---

TEST(ScreenReplacement, ABackScriptCompletingAfterTheStoreIsReplacedDoesNothing) {
  for (double scriptTime : {kFade / 2, 2.0}) {
    SCOPED_TRACE(scriptTime);
    sim::SimWorld local;
    sim::SimUser localUser(local);
    local.showStore();
    std::weak_ptr<ui::ViewController> store = local.root();
    auto& page = *local.lastWebView();
    page.setHistory({"https://shop.veranto.example/"}, "https://shop.veranto.example/p/1");
    page.scriptDuration = scriptTime;
    local.runUntilIdle();
    localUser.swipeFromLeftEdge(ui::GestureState::ended);
    ASSERT_EQ(page.evaluatedScripts().size(), 1u);

    AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
    local.advance(5);
    EXPECT_TRUE(store.expired());
    EXPECT_EQ(page.goBackCount(), 0);
    EXPECT_EQ(local.system().haptics, 0);
  }
}

// --- The update reply ---

// The store screen asks for an update check when it appears; the reply comes at `replyAt`
// seconds after the router starts replacing it.
struct UpdateCase {
  const char* name;
  double replyAt;
};

class UpdateReplyInFlight : public ScreenReplacementTest,
                            public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateReplyInFlight, TheCheckerFinishesPresentsNothingAndLetsTheScreenGo) {
  world.setReachable(true);
  world.showStore();
  std::weak_ptr<ui::ViewController> store = world.root();
  ASSERT_EQ(world.http().pendingCount(), 1u);
  ASSERT_TRUE(app::UpdateChecker::shared().isChecking());

  AppRouter::shared().setRoot(std::make_shared<Replacement>(), true);
  world.advance(GetParam().replyAt);
  EXPECT_FALSE(store.expired()) << "the checker holds its screen until the reply";
  world.http().reply({std::string(kOfferBody), 200, std::nullopt});
  world.runUntilIdle();
  world.advance(kFade);  // any fade still running ends
  world.runUntilIdle();

  EXPECT_FALSE(app::UpdateChecker::shared().isChecking());
  EXPECT_TRUE(world.presentations().empty()) << "an alert over a screen that has left";
  EXPECT_EQ(user.alert(), nullptr);
  EXPECT_EQ(user.screenName(), "Replacement");
  EXPECT_TRUE(store.expired());
}

INSTANTIATE_TEST_SUITE_P(Store, UpdateReplyInFlight,
                         ::testing::Values(UpdateCase{"WhileItFadesOut", kFade / 2},
                                           UpdateCase{"AsTheFadeEnds", kFade},
                                           UpdateCase{"LongAfter", 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veranto
