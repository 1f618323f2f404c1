// Whole first-launch roads, as a user walks them.
#include <memory>

#include "app/screens/consent_view_controller.h"
#include "app/screens/offline_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/splash_view_controller.h"
#include "screen_fixture.h"

namespace veranto::app {
namespace {

using Names = std::vector<std::string>;

// No SetUp of its own: each road starts from different flags and network states, which the tests
// set around the launch themselves.
class FlowTest : public ScreenTest {};

// Follows each replaced screen through a weak pointer, to show that it lives until its fade ends
// and is then destroyed.
TEST_F(FlowTest, FreshInstallOnlineGoesFromSplashThroughTheOnboardingToTheStore) {
  world.setReachable(true);
  world.launch();
  world.deliverPathAndRun(wifiPath());
  // Weak on purpose: a shared pointer would keep the splash alive and the expiry check below would
  // fail.
  std::weak_ptr<ui::ViewController> splash = world.root();

  // Stopping a millisecond short and then adding it pins the switch from both sides, at 2.5 s
  // after launch.
  world.advance(kSplash - 0.001);
  EXPECT_EQ(user.screenName(), "SplashViewController");
  world.advance(0.001);
  EXPECT_EQ(user.screenName(), "ConsentViewController");
  EXPECT_DOUBLE_EQ(lastChangeTime(), 2.5);
  EXPECT_FALSE(splash.expired());  // still fading out
  world.advance(kFade);
  EXPECT_TRUE(splash.expired()) << "the replaced splash must be destroyed";

  std::weak_ptr<ui::ViewController> consent = world.root();
  world.advance(4);
  acceptConsent();
  EXPECT_EQ(user.screenName(), "PermissionsViewController");
  EXPECT_TRUE(flag(Prefs::kConsentGiven));
  world.advance(kFade);
  EXPECT_TRUE(consent.expired());

  std::weak_ptr<ui::ViewController> permissions = world.root();
  world.advance(3);
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();  // every prompt is answered "allow" at once
  EXPECT_TRUE(user.isShown("All set - every permission is granted")) << user.dump();
  // The 0.35 s that the success text stays up count from the last answer, so this moment is the
  // base for the expected time of the change.
  const double lastAnswer = world.now();
  world.advance(0.35);
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_DOUBLE_EQ(lastChangeTime(), lastAnswer + 0.35);
  world.advance(kFade);
  EXPECT_TRUE(permissions.expired());

  EXPECT_EQ(rootNames(), (Names{"SplashViewController", "ConsentViewController",
                                "PermissionsViewController", "StoreViewController"}));
  // Starts at 1 because entry 0 is the splash put up at launch, which replaces no earlier screen
  // of the app.
  for (std::size_t i = 1; i < world.rootChanges().size(); ++i) {
    EXPECT_DOUBLE_EQ(world.rootChanges()[i].duration, kFade);
  }
  EXPECT_TRUE(flag(Prefs::kPermissionsDone));
  EXPECT_TRUE(flag(Prefs::kAskedLocation));
  EXPECT_TRUE(flag(Prefs::kAskedCamera));
  EXPECT_TRUE(flag(Prefs::kAskedNotifications));
}

// The monitor reports no path before the splash ends, and that report decides where "Not now"
// leads.
TEST_F(FlowTest, FreshInstallOfflineWaitsOnTheOfflineScreenUntilTheNetworkReturns) {
  world.launch();
  world.deliverPathAndRun(noPath());
  world.advance(kSplash + kFade);
  acceptConsent();
  world.advance(kFade + 1);
  ASSERT_EQ(user.tap("Not now"), sim::TapResult::tapped);
  EXPECT_EQ(user.screenName(), "OfflineViewController");
  // Declining finishes the permissions step just as granting does, so the user is not held there.
  EXPECT_TRUE(flag(Prefs::kPermissionsDone));
  std::weak_ptr<ui::ViewController> offline = world.root();

  world.advance(30);  // nothing changes while offline
  EXPECT_EQ(user.screenName(), "OfflineViewController");
  EXPECT_TRUE(user.isShown("No internet connection"));

  world.deliverPathAndRun(wifiPath());
  // The store follows 0.6 s after the report: still offline at 0.599, gone at 0.6.
  const double back = world.now();
  EXPECT_TRUE(user.isShown("Connected - opening the store"));
  world.advance(0.599);
  EXPECT_EQ(user.screenName(), "OfflineViewController");
  world.advance(0.001);
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_DOUBLE_EQ(lastChangeTime(), back + 0.6);
  world.advance(kFade);
  EXPECT_TRUE(offline.expired());
  EXPECT_EQ(rootNames(),
            (Names{"SplashViewController", "ConsentViewController", "PermissionsViewController",
                   "OfflineViewController", "StoreViewController"}));
}

TEST_F(FlowTest, AReturningUserGoesFromTheSplashStraightToTheStore) {
  setFlag(Prefs::kConsentGiven);
  setFlag(Prefs::kPermissionsDone);
  world.setReachable(true);
  world.launch();
  // Far longer than the splash, so a wrong extra change of screen would show up in the list of
  // roots.
  world.advance(10);
  EXPECT_EQ(rootNames(), (Names{"SplashViewController", "StoreViewController"}));
  EXPECT_DOUBLE_EQ(lastChangeTime(), 2.5);
}

// The stored consent leads past the consent screen altogether: it does not even appear among the
// roots.
TEST_F(FlowTest, ConsentGivenButPermissionsNotDoneStartsWithThePermissions) {
  setFlag(Prefs::kConsentGiven);
  goOnline();
  launchPastSplash();
  EXPECT_EQ(user.screenName(), "PermissionsViewController");
  ASSERT_EQ(user.tap("Not now"), sim::TapResult::tapped);
  world.advance(kFade);
  EXPECT_EQ(rootNames(),
            (Names{"SplashViewController", "PermissionsViewController", "StoreViewController"}));
}

// Going back builds a new consent screen, since the first one was destroyed after its fade. The
// list of roots therefore names both screens twice.
TEST_F(FlowTest, ABackSwipeFromThePermissionsReturnsToAFreshConsentAndForwardAgain) {
  goOnline();
  launchPastSplash();
  acceptConsent();
  world.advance(kFade);
  std::weak_ptr<ui::ViewController> permissions = world.root();

  // A swipe that does not end changes nothing.
  EXPECT_EQ(user.swipeFromLeftEdge(ui::GestureState::cancelled).recognizers, 1);
  EXPECT_EQ(user.screenName(), "PermissionsViewController");

  // The same recognizer answers as for the cancelled swipe; the ended state is what triggers the
  // return.
  EXPECT_EQ(user.swipeFromLeftEdge(ui::GestureState::ended).recognizers, 1);
  auto consent = shown<ConsentViewController>();
  ASSERT_NE(consent, nullptr);
  // Without this mark the stored consent would make the new screen skip itself and send the user
  // forward again.
  EXPECT_TRUE(consent->fromBack());
  world.advance(kFade);
  EXPECT_TRUE(permissions.expired());
  // Built in full, both rows unticked, although consent was given.
  EXPECT_EQ(user.tap("Continue"), sim::TapResult::disabled);
  EXPECT_FALSE(flag(Prefs::kPermissionsDone));

  acceptConsent();
  EXPECT_EQ(user.screenName(), "PermissionsViewController");
  EXPECT_EQ(rootNames(),
            (Names{"SplashViewController", "ConsentViewController", "PermissionsViewController",
                   "ConsentViewController", "PermissionsViewController"}));
  // Neither the swipe back nor accepting again counts as finishing the permissions.
  EXPECT_FALSE(flag(Prefs::kPermissionsDone));
}

}  // namespace
}  // namespace veranto::app
