/*
 * Drives the permissions screen through the simulated app, from launch to the hand-over to the
 * store. A test first sets what the platform reports and how its prompts will be answered, then
 * shows the screen, taps, and lets pending work run before it reads chips, summary and progress
 * strip. Advancing the simulated clock separates a hand-over caused by a tap from the automatic
 * one 0.35 s after a completed sequence. The recorded root changes and the stored flag show where
 * the user ended up and whether the step counts as done.
 */
#include <memory>
#include <string>

#include "app/components/brand.h"
#include "app/components/chip_label.h"
#include "app/components/primary_button.h"
#include "app/screens/consent_view_controller.h"
#include "app/screens/permission_card.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/progress_segment.h"
#include "app/services/app_router.h"
#include "screen_fixture.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/scroll_view.h"

namespace veranto::app {
namespace {

using Location = platform::LocationAuthorizationStatus;
using Camera = platform::CameraAuthorizationStatus;
constexpr int kNotificationsAuthorised = 2;
constexpr int kNotificationsDenied = 1;

// Takes the place of the "n of 3 permissions granted" count once n reaches 3.
constexpr const char* kAllSet = "All set - every permission is granted";

// The permissions screen as the router shows it after the splash once consent is given.
class PermissionsTest : public ScreenTest {
 protected:
  // Both settings have to be in place before the launch. Without the consent flag the splash leads
  // to the consent screen, and the network state decides where the later hand-over ends: the store
  // here, the offline screen in the skipping test below.
  void SetUp() override {
    setFlag(Prefs::kConsentGiven);
    world.setReachable(true);
  }
  // Waits out splash and fade, 2.5 + 0.28 s, then runs what is still queued so the screen's first
  // refresh has arrived before a test reads it. It returns void because ASSERT_EQ leaves the
  // enclosing function with a plain return.
  void show() {
    launchPastSplash();
    world.runUntilIdle();
    ASSERT_EQ(user.screenName(), "PermissionsViewController") << user.dump();
  }
  // Changes what the platform reports and nothing on the screen. Call it before show(), whose
  // first refresh picks the statuses up; on a screen already showing, a refresh has to follow.
  void grantEverything() {
    world.location().setStatus(Location::authorizedWhenInUse);
    world.camera().status = Camera::authorized;
    world.notifications().status = kNotificationsAuthorised;
  }
  // The pointers belong to the view tree, so they are good only while this screen lives. Cards
  // come in the order of the kinds' raw values, which chip() and tapCard() rely on for indexing.
  std::vector<PermissionCard*> allCards() {
    user.layout();
    return sim::findAllByType<PermissionCard>(*user.shownView());
  }
  std::vector<ProgressSegment*> segments() {
    user.layout();
    return sim::findAllByType<ProgressSegment>(*user.shownView());
  }
  // Finds the summary by position because its text changes: from a segment up to the strip, up
  // again to the hero stack, whose last arranged view is the summary.
  std::string summary() {
    auto* hero = segments().front()->superview()->superview();
    auto* stack = dynamic_cast<ui::StackView*>(hero);
    return sim::textOf(*stack->arrangedSubviews().back()).value_or("");
  }
  std::string chip(PermissionKind kind) { return allCards().at(kind.rawValue())->chip()->text(); }
  // Looked up by type, since the title switches between "Allow and continue" and "Continue to
  // app".
  std::string grantTitle() { return sim::findByType<PrimaryButton>(*user.shownView())->title(); }
  sim::TapResult tapCard(PermissionKind kind) { return user.tap(*allCards().at(kind.rawValue())); }
};

TEST_F(PermissionsTest, EverythingGrantedAtShowWaitsForTheTapAndThenHandsOverAtOnce) {
  grantEverything();
  show();
  EXPECT_TRUE(user.isShown(kAllSet)) << user.dump();
  EXPECT_EQ(grantTitle(), "Continue to app");
  EXPECT_FALSE(user.isShown("Not now"));
  for (PermissionKind kind : PermissionKind::allKinds())
    EXPECT_EQ(chip(kind), "Granted");
  // Far beyond the 0.35 s after which a completed sequence would continue by itself.
  world.advance(30);
  EXPECT_EQ(user.screenName(), "PermissionsViewController");  // no automatic continuation
  EXPECT_FALSE(flag(Prefs::kPermissionsDone));

  ASSERT_EQ(user.tap("Continue to app"), sim::TapResult::tapped);
  // Read straight after the tap, with no time advanced: this hand-over is immediate.
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_TRUE(flag(Prefs::kPermissionsDone));
}

TEST_F(PermissionsTest, ASequenceThatGrantsEverythingContinuesThreeHundredFiftyMsLater) {
  show();
  EXPECT_EQ(summary(), "0 of 3 permissions granted");
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();
  EXPECT_EQ(summary(), kAllSet);
  EXPECT_EQ(grantTitle(), "Continue to app");
  EXPECT_EQ(world.location().whenInUseRequests, 1);
  EXPECT_EQ(world.camera().requests, 1);
  // A list with one entry also shows that notifications were asked exactly once.
  EXPECT_EQ(world.notifications().requestedOptions, (std::vector<unsigned>{7}));
  // The two steps, 0.349 and 0.001, add up to 0.350 and pin the delay from both sides: still here
  // just before it, gone exactly at it.
  world.advance(0.349);
  EXPECT_EQ(user.screenName(), "PermissionsViewController");
  world.advance(0.001);
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_TRUE(flag(Prefs::kPermissionsDone));
}

TEST_F(PermissionsTest, ContinueToAppDuringTheWaitHandsOverOnceAtTheTap) {
  show();
  user.tap("Allow and continue");
  world.runUntilIdle();
  // 0.15 s are left before the automatic continuation is due.
  world.advance(0.2);
  const double tapped = world.now();
  ASSERT_EQ(user.tap("Continue to app"), sim::TapResult::tapped);
  world.advance(2);
  // The 2 s advanced above take in the moment of the automatic continuation. A count of one and a
  // change time equal to the tap show that it did not hand over a second time.
  EXPECT_EQ(changesTo("StoreViewController"), 1);
  EXPECT_DOUBLE_EQ(lastChangeTime(), tapped);
}

TEST_F(PermissionsTest, ASequenceStopsAsSoonAsEveryKindIsGranted) {
  // With no answer prepared, the camera prompt stays up until answerPrompt. That holds the
  // sequence between its second and third step, where the test can change the notification status.
  world.camera().willAnswer = std::nullopt;
  show();
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();
  ASSERT_TRUE(world.camera().isPromptShowing());
  // Notifications get turned on elsewhere while the camera prompt is up: once the camera
  // is allowed every kind is granted, and notifications are never asked.
  world.notifications().status = kNotificationsAuthorised;
  // The status above has to change before this answer, because the sequence looks at what is still
  // missing when the answer arrives.
  world.camera().answerPrompt(true);
  world.runUntilIdle();
  EXPECT_EQ(summary(), kAllSet);
  EXPECT_TRUE(world.notifications().requestedOptions.empty());
  // The usual wait applies even though one kind was granted outside the sequence.
  world.advance(0.35);
  EXPECT_EQ(user.screenName(), "StoreViewController");
}

TEST_F(PermissionsTest, ADenialLeavesTwoOfThreeWithSettingsOnThatCardAndNoContinuation) {
  // The simulated user refuses the notification prompt; location and camera are granted in the
  // same sequence.
  world.notifications().willAnswer = false;
  show();
  ASSERT_EQ(user.tap("Allow and continue"), sim::TapResult::tapped);
  world.runUntilIdle();
  EXPECT_EQ(summary(), "2 of 3 permissions granted");
  EXPECT_EQ(chip(PermissionKind::location), "Granted");
  EXPECT_EQ(chip(PermissionKind::camera), "Granted");
  EXPECT_EQ(chip(PermissionKind::notifications), "Settings");
  EXPECT_EQ(allCards()[2]->chip()->textColor(), Brand::dangerText);
  auto strip = segments();
  // A denied kind does not count as done, so segments 0 and 1 carry the done colours and segment 2
  // stays the current one.
  EXPECT_EQ(strip[0]->bar()->backgroundColor(), ProgressSegment::kDone.bar);
  EXPECT_EQ(strip[1]->label()->textColor(), ProgressSegment::kDone.label);
  EXPECT_EQ(strip[2]->bar()->backgroundColor(), base::Color::white());  // current
  EXPECT_EQ(strip[2]->label()->textColor(), base::Color::white());
  EXPECT_EQ(grantTitle(), "Allow and continue");
  EXPECT_TRUE(user.isShown("Not now"));
  // The sequence has ended, but without all three grants it schedules no continuation.
  world.advance(30);
  EXPECT_EQ(user.screenName(), "PermissionsViewController");

  // Only Settings can change it now: the card opens Settings and asks nothing.
  ASSERT_EQ(tapCard(PermissionKind::notifications), sim::TapResult::tapped);
  world.runUntilIdle();
  EXPECT_EQ(world.system().openedURLs, (std::vector<std::string>{"app-settings:"}));
  // Still the one request from the sequence above; the tap on the card added none.
  EXPECT_EQ(world.notifications().requestedOptions.size(), 1u);
  // Turned on there, it shows once the app is active again.
  world.notifications().status = kNotificationsAuthorised;
  // Changing the status does not reach the screen by itself. This notification makes it read the
  // statuses again, so it is posted after the change.
  world.notificationCenter().post(platform::kApplicationDidBecomeActive);
  world.runUntilIdle();
  EXPECT_EQ(chip(PermissionKind::notifications), "Granted");
  EXPECT_EQ(summary(), kAllSet);
  // All three are granted now, yet a refresh does not start the timed continuation the way a
  // finished sequence does.
  world.advance(30);
  EXPECT_EQ(user.screenName(), "PermissionsViewController");  // waits for the tap
}

TEST_F(PermissionsTest, ACardAsksForItsOwnKindOnlyAndAGrantedCardDoesNothing) {
  // Granting location beforehand gives one test both cases: a card with nothing left to ask and a
  // card that still has to ask.
  world.location().setStatus(Location::authorizedWhenInUse);
  show();
  ASSERT_EQ(tapCard(PermissionKind::location), sim::TapResult::tapped);
  world.runUntilIdle();
  EXPECT_EQ(world.location().whenInUseRequests, 0);
  ASSERT_EQ(tapCard(PermissionKind::camera), sim::TapResult::tapped);
  world.runUntilIdle();
  EXPECT_EQ(world.camera().requests, 1);
  // Unlike the main button, a card does not go on to the next missing kind.
  EXPECT_TRUE(world.notifications().requestedOptions.empty());
  EXPECT_EQ(chip(PermissionKind::camera), "Granted");
  EXPECT_EQ(summary(), "2 of 3 permissions granted");
}

TEST_F(PermissionsTest, ASecondAllowWhileASequenceRunsIsIgnored) {
  world.camera().willAnswer = std::nullopt;  // the camera prompt stays up
  show();
  user.tap("Allow and continue");
  world.runUntilIdle();
  ASSERT_TRUE(world.camera().isPromptShowing());
  // Both taps arrive while the sequence waits for the camera answer. The counts below show that
  // they start no second sequence and no separate notification request.
  user.tap("Allow and continue");
  tapCard(PermissionKind::notifications);
  world.runUntilIdle();
  EXPECT_EQ(world.location().whenInUseRequests, 1);
  EXPECT_EQ(world.camera().requests, 1);
  EXPECT_TRUE(world.notifications().requestedOptions.empty());

  world.camera().answerPrompt(true);
  world.runUntilIdle();
  // The answer lets the sequence go on to its third step, which makes the single notification
  // request; the ignored card tap left nothing behind to add another.
  EXPECT_EQ(world.notifications().requestedOptions.size(), 1u);
  world.advance(0.35);
  EXPECT_EQ(user.screenName(), "StoreViewController");
}

TEST_F(PermissionsTest, ALocationRequestThatIsNeverAnsweredBlocksRequestsButNotSettingsOrLeaving) {
  // The sequence hangs at its first step, which keeps requests blocked for the rest of the test.
  world.location().willAnswer = std::nullopt;
  // A denied camera can only be changed in Settings, so its card needs no request and still works
  // while the sequence hangs.
  world.camera().status = Camera::denied;
  show();
  user.tap("Allow and continue");
  world.runUntilIdle();
  ASSERT_TRUE(world.location().isPromptShowing());
  user.tap("Allow and continue");
  tapCard(PermissionKind::notifications);
  world.runUntilIdle();
  EXPECT_EQ(world.location().whenInUseRequests, 1);
  EXPECT_TRUE(world.notifications().requestedOptions.empty());

  EXPECT_EQ(chip(PermissionKind::camera), "Settings");
  tapCard(PermissionKind::camera);
  world.runUntilIdle();
  // The camera card opened Settings although the location prompt is still up.
  EXPECT_EQ(world.system().openedURLs.size(), 1u);
  EXPECT_EQ(world.camera().requests, 0);

  ASSERT_EQ(user.tap("Not now"), sim::TapResult::tapped);
  // Leaving does not wait for the open prompt either: the hand-over happens at the tap and marks
  // the step as done.
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_TRUE(flag(Prefs::kPermissionsDone));
  // The late answer finds the screen gone: nothing more is asked.
  world.location().answerPrompt(Location::authorizedWhenInUse);
  world.advance(2);
  EXPECT_EQ(world.camera().requests, 0);
  EXPECT_TRUE(world.notifications().requestedOptions.empty());
}

TEST_F(PermissionsTest, ABackSwipeDuringTheWaitGoesBackForGood) {
  show();
  user.tap("Allow and continue");
  world.runUntilIdle();
  world.advance(0.1);  // the continuation is due in 0.25 s, within the fade
  // The result counts the recognizers that took the swipe; exactly one is expected.
  ASSERT_EQ(user.swipeFromLeftEdge(ui::GestureState::ended).recognizers, 1);
  EXPECT_EQ(user.screenName(), "ConsentViewController");
  // Well past the 0.25 s that were left, so a continuation that had survived the swipe would have
  // replaced the consent screen by now.
  world.advance(5);
  EXPECT_EQ(user.screenName(), "ConsentViewController");
  EXPECT_EQ(changesTo("StoreViewController"), 0);
  // The flag belongs to the hand-over to the app; going back must leave it unset.
  EXPECT_FALSE(flag(Prefs::kPermissionsDone));
}

TEST_F(PermissionsTest, ASwipeEndingAfterTheHandOverDoesNothing) {
  show();
  // Holding the screen keeps it and its recognizer alive after the router has replaced it, so the
  // gesture can still be delivered to a screen that has already handed over.
  auto screen = world.root();
  auto edge = screen->view()->gestureRecognizers().at(0);
  ASSERT_EQ(user.tap("Not now"), sim::TapResult::tapped);
  edge->setState(ui::GestureState::began);  // still fading out under the finger
  edge->setState(ui::GestureState::ended);
  world.advance(5);
  EXPECT_EQ(changesTo("ConsentViewController"), 0);
}

TEST_F(PermissionsTest, AReplacedScreenIsDestroyedWithItsForegroundRegistration) {
  auto& center = world.notificationCenter();
  // Launches by hand instead of through show(), because the observer count has to be taken while
  // the splash is up, before the permissions screen registers.
  world.launch();
  const auto before = center.observerCount(platform::kApplicationDidBecomeActive);
  world.advance(kSplash + kFade);
  ASSERT_EQ(user.screenName(), "PermissionsViewController");
  EXPECT_GT(center.observerCount(platform::kApplicationDidBecomeActive), before);
  // A weak reference, and no shared one kept anywhere in the test, so that the screen can go as
  // soon as the window lets go of it.
  std::weak_ptr<ui::ViewController> weak = world.root();
  // Set directly on the window, bypassing the router. The screen must be gone on the next line, so
  // neither its observer nor a pending task may own it.
  world.window()->setRootViewController(std::make_shared<ui::ViewController>());
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(center.observerCount(platform::kApplicationDidBecomeActive), before);
  // A registration that had outlived the screen would answer this with a third read of the
  // notification settings.
  center.post(platform::kApplicationDidBecomeActive);
  world.runUntilIdle();
  EXPECT_EQ(world.notifications().settingsReads, 2);  // the two refreshes of its first show
}

TEST(PermissionsSkipping, PermissionsDoneBuildsNothingAndHandsOverOnTheNextTurn) {
  sim::SimWorld world;
  // Set before the screen is created, so loading its view already finds the step done and adds no
  // subviews, gesture or observer.
  world.defaults().setBool(Prefs::kPermissionsDone, true);
  world.launch();
  auto screen = std::make_shared<PermissionsViewController>();
  AppRouter::shared().setRoot(screen, true);
  EXPECT_TRUE(screen->view()->subviews().empty());
  EXPECT_TRUE(screen->view()->gestureRecognizers().empty());
  EXPECT_EQ(world.notificationCenter().observerCount(platform::kApplicationDidBecomeActive), 0u);
  // The hand-over waits for the next turn instead of replacing the root from within setRoot, so
  // the screen is still the root here.
  EXPECT_EQ(world.root(), screen);
  world.runUntilIdle();
  // Nothing in this test calls setReachable, and the hand-over ends on the offline screen instead
  // of the store.
  EXPECT_EQ(sim::typeName(*world.root()), "OfflineViewController");
  EXPECT_EQ(world.notifications().settingsReads, 0);  // no refresh either
}

TEST_F(PermissionsTest, TheViewTreeCarriesTheTextsFontsColoursAndGaps) {
  show();
  auto screen = shown<PermissionsViewController>();
  EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::darkContent);
  EXPECT_EQ(screen->view()->backgroundColor(), Brand::background);

  auto& title = label("Let's set up your app");
  EXPECT_EQ(title.font(), ui::Font::system(23, ui::FontWeight::medium));
  EXPECT_EQ(title.textColor(), base::Color::white());
  auto& hero = stackOf(title);
  // In order: logo holder, title, subtitle, progress strip, summary. The casts and gap checks
  // below depend on these positions.
  const auto& items = hero.arrangedSubviews();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(hero.spacingAfter(*items[0]), 14);
  EXPECT_EQ(hero.spacingAfter(*items[1]), 6);
  EXPECT_EQ(hero.spacingAfter(*items[2]), 20);
  EXPECT_EQ(hero.spacingAfter(*items[3]), 10);
  EXPECT_EQ(items[0]->frame().height(), 62);
  // Casting to a reference throws std::bad_cast on a wrong type, so a reordered stack fails the
  // test here instead of going on with a null pointer.
  auto& subtitle = dynamic_cast<ui::Label&>(*items[2]);
  EXPECT_EQ(subtitle.attributedText()->attributes.lineSpacing, 4);
  // The subtitle is set as attributed text, so its font and colour are read through the effective
  // accessors and not through font() and textColor().
  EXPECT_EQ(subtitle.effectiveFont(), ui::Font::system(13.5));
  EXPECT_EQ(subtitle.effectiveTextColor(), base::Color::fromHex(0xE0E7FF));
  auto& strip = dynamic_cast<ui::StackView&>(*items[3]);
  EXPECT_EQ(strip.distribution(), ui::StackDistribution::fillEqually);
  EXPECT_EQ(strip.spacing(), 8);
  std::vector<std::string> steps;
  for (auto* segment : segments())
    steps.push_back(segment->label()->text());
  EXPECT_EQ(steps, (std::vector<std::string>{"Location", "Camera", "Alerts"}));
  auto& summaryLabel = dynamic_cast<ui::Label&>(*items[4]);
  EXPECT_EQ(summaryLabel.font(), ui::Font::system(12.5, ui::FontWeight::medium));
  EXPECT_EQ(summaryLabel.textColor(), base::Color::fromHex(0xC7D2FE));
  EXPECT_DOUBLE_EQ(hero.superview()->frame().minY(), 47);
  EXPECT_EQ(hero.superview()->maskedCorners(), ui::kCornersBottom);
  EXPECT_EQ(hero.superview()->cornerRadius(), 28);
  // The image sits two levels below the first item of the hero stack.
  auto* logo = dynamic_cast<ui::ImageView*>(items[0]->subviews()[0]->subviews()[0].get());
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->image()->name, "BrandLogo");
  EXPECT_EQ(logo->frame().size, (ui::Size{44, 44}));

  auto& notNow = dynamic_cast<ui::Button&>(*user.find("Not now"));
  EXPECT_EQ(notNow.titleColor(), Brand::textSecondary);
  EXPECT_EQ(notNow.titleFont(), ui::Font::system(14, ui::FontWeight::medium));
  EXPECT_EQ(notNow.frame().height(), 46);
  auto& actions = stackOf(notNow);
  EXPECT_EQ(actions.spacingAfter(*actions.arrangedSubviews()[0]), 4);
  EXPECT_EQ(actions.spacingAfter(notNow), 2);
  auto& footer = label("Powered by Halvik Group");
  EXPECT_EQ(footer.font(), ui::Font::system(11));
  EXPECT_EQ(footer.textColor(), Brand::footerText);
  auto* bar = actions.superview();
  EXPECT_DOUBLE_EQ(bar->frame().maxY(), 844);  // under the home indicator
  // In the bar's own coordinates: 34 for the home indicator and another 10 of space keep the
  // buttons 44 above the bar's lower edge.
  EXPECT_DOUBLE_EQ(actions.frame().maxY(), bar->frame().height() - 34 - 10);
  EXPECT_EQ(bar->maskedCorners(), ui::kCornersTop);
  EXPECT_EQ(bar->shadowOpacity(), 0.08);

  auto list = allCards();
  ASSERT_EQ(list.size(), 3u);
  // The tags follow the display order and match the raw values by which the fixture picks a card.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list[i]->tag(), i);
  auto& cardStack = stackOf(*list[0]);
  EXPECT_EQ(cardStack.spacing(), 12);
  // The last card has its own gap of 18 in place of the stack's 12.
  EXPECT_EQ(cardStack.spacingAfter(*list[2]), 18);
  // On the 390 wide screen, 36 of margins leave 354, the width used for the card's own tests.
  EXPECT_DOUBLE_EQ(list[0]->frame().width(), 390 - 36);
  auto* scroll = user.find<ui::ScrollView>();
  EXPECT_FALSE(scroll->clipsToBounds());
  // The scroll view exactly fills the space between hero and bottom bar, with neither gap nor
  // overlap.
  EXPECT_DOUBLE_EQ(scroll->frame().minY(), hero.superview()->frame().maxY());
  EXPECT_DOUBLE_EQ(scroll->frame().maxY(), bar->frame().minY());
  // The adjacent literals join into one string, and the lookup goes by the label's text, so a
  // change of wording has to be made here as well.
  auto& note = label(
      "Everything is optional. The app works without them - you only get a little less "
      "convenience.");
  EXPECT_EQ(note.effectiveTextColor(), Brand::noteText);
  EXPECT_EQ(note.attributedText()->attributes.lineSpacing, 4);
}

}  // namespace
}  // namespace veranto::app
