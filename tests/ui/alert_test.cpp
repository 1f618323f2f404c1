/*
 * Checks how alerts behave when view controllers present them in a simulated world: what they
 * show, what closes them, which presentations are refused and how long they live. The fixture puts
 * a plain controller at the window's root; tests present alerts on it, or on controllers they
 * build themselves, and act through a simulated user who finds buttons by title. The first action
 * of the fixture's alert writes to a list in the fixture, so a test can tell that a handler ran
 * and not merely that the alert closed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/alert_controller.h"
#include "ui/button.h"
#include "ui/navigation_controller.h"
#include "ui/tab_bar_controller.h"
#include "ui/top_view_controller.h"
#include "ui/window.h"

namespace veranto::ui {
namespace {

class AlertTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
  sim::SimUser user{world};
  std::shared_ptr<Window> window;
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::vector<std::string> pressed;

  void SetUp() override {
    world.launch();
    world.window()->setRootViewController(screen);
    window = world.window();
  }

  // The first handler captures the fixture and records "now"; the second action has a null
  // handler, so pressing it must close the alert without running anything.
  std::shared_ptr<AlertController> makeAlert(const std::string& title = "Update available") {
    auto alert = AlertController::make(title, "A message");
    alert->addAction(
        {"Update now", AlertActionStyle::defaultStyle, [this] { pressed.push_back("now"); }});
    alert->addAction({"Later", AlertActionStyle::cancel, nullptr});
    return alert;
  }
};

TEST_F(AlertTest, ButtonsInOrderWithTheirStyles) {
  auto alert = makeAlert();
  screen->present(alert, true);
  ASSERT_EQ(user.alert(), alert);
  EXPECT_EQ(screen->presentedViewController(), alert);
  EXPECT_EQ(alert->presentingViewController(), screen);
  // The search must return the buttons in the order the actions were added, since the checks below
  // go by index.
  auto buttons = sim::findAllByType<Button>(*alert->view());
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->title(), "Update now");
  EXPECT_EQ(buttons[1]->title(), "Later");
  EXPECT_EQ(alert->actions()[1].style, AlertActionStyle::cancel);
  EXPECT_EQ(buttons[1]->titleFont().weight, FontWeight::semibold);  // the cancel button stands out
  EXPECT_TRUE(user.isShown("Update available"));
  EXPECT_TRUE(user.isShown("A message"));
}

TEST_F(AlertTest, EveryButtonClosesTheAlertThenRunsItsHandler) {
  for (const char* title : {"Update now", "Later"}) {
    pressed.clear();
    auto alert = makeAlert();
    // Once the test's own pointer is reset, only the presentation keeps the alert alive, so the
    // weak pointer shows whether closing lets go of it.
    std::weak_ptr<AlertController> weak = alert;
    screen->present(alert, true);
    alert.reset();
    EXPECT_EQ(user.tap(title), sim::TapResult::tapped) << title;
    EXPECT_EQ(screen->presentedViewController(), nullptr) << title;
    EXPECT_EQ(user.alert(), nullptr);
    EXPECT_TRUE(weak.expired()) << "a closed alert is released";
    EXPECT_EQ(pressed.size(), std::string(title) == "Update now" ? 1u : 0u);
  }
  // The list is not cleared between rounds: two alerts, each shown and closed once, leave four
  // entries, two per alert.
  EXPECT_EQ(world.presentations().size(), 4u);
}

TEST_F(AlertTest, PressByTitleAndTapsUnderneathAreCovered) {
  auto under = Button::make();
  under->setTitle("Behind");
  int taps = 0;
  under->addAction(ControlEvent::touchUpInside, [&](Control&) { ++taps; });
  screen->view()->addSubview(under);
  screen->present(makeAlert(), false);
  EXPECT_EQ(user.tap("Behind"), sim::TapResult::covered);
  EXPECT_EQ(taps, 0);
  // An unknown title must return false and leave the alert open, as the next press still needs it.
  EXPECT_FALSE(user.pressAlertButton("Nope"));
  EXPECT_TRUE(user.pressAlertButton("Update now"));
  EXPECT_EQ(pressed, (std::vector<std::string>{"now"}));
  // The same button that was covered before can be reached again, which shows that the press above
  // took the alert away.
  EXPECT_EQ(user.tap("Behind"), sim::TapResult::tapped);
}

TEST_F(AlertTest, SecondPresentWhileOneIsShownIsRefused) {
  auto first = makeAlert("First");
  screen->present(first, true);
  // The second alert is refused rather than queued or swapped in: the first stays both the
  // presented controller and the alert the user sees.
  screen->present(makeAlert("Second"), true);
  EXPECT_EQ(screen->presentedViewController(), first);
  EXPECT_EQ(user.alert(), first);
  // Presenting the same alert elsewhere is refused too.
  auto other = std::make_shared<ViewController>();
  other->present(first, true);
  EXPECT_EQ(other->presentedViewController(), nullptr);
}

TEST_F(AlertTest, PresentingFromAControllerOutsideAnyWindowDoesNothing) {
  auto offscreen = std::make_shared<ViewController>();
  // The controller gets a loaded view here, so what stops the presentation is that the view is in
  // no window, not that it is missing.
  offscreen->loadViewIfNeeded();
  auto alert = makeAlert();
  offscreen->present(alert, true);
  EXPECT_EQ(offscreen->presentedViewController(), nullptr);
  EXPECT_EQ(alert->presentingViewController(), nullptr);
  EXPECT_TRUE(world.presentations().empty());
}

// While the window cross-fades to a new root the old one is still drawn, but it has left:
// an alert on it would outlive it over the next screen. The new root may present at once.
TEST_F(AlertTest, AReplacedScreenFadingOutPresentsNothing) {
  auto next = std::make_shared<ViewController>();
  // No virtual time passes between this call and the checks below, so they all run in the middle
  // of the 0.28 s fade.
  window->transition(0.28, kAnimationOptionTransitionCrossDissolve,
                     [&] { window->setRootViewController(next); });
  ASSERT_EQ(screen->viewWindow(), window.get()) << "still drawn while it fades out";
  screen->present(makeAlert(), true);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_TRUE(world.presentations().empty());

  auto alert = makeAlert();
  next->present(alert, true);
  EXPECT_EQ(next->presentedViewController(), alert);
  // What is presented over the root is shown too, and may present in turn.
  auto second = makeAlert("Second");
  alert->present(second, false);
  EXPECT_EQ(alert->presentedViewController(), second);
  // Letting the fade finish must not take down an alert that was presented while it ran.
  world.advance(0.28);
  EXPECT_EQ(user.alert(), second);
}

TEST_F(AlertTest, AnAlertGoesWithTheScreenItWasPresentedOn) {
  auto alert = makeAlert();
  std::weak_ptr<AlertController> weak = alert;
  screen->present(alert, false);
  alert.reset();
  window->setRootViewController(std::make_shared<ViewController>());
  // The window has let go of the old root by now, so this drops the test's last hold on the
  // screen, and the alert must go with it.
  screen.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(user.alert(), nullptr);
}

TEST_F(AlertTest, TopViewControllerWalksPresentedNavigationAndTabs) {
  auto leaf = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  nav->pushViewController(leaf, false);
  auto tabs = std::make_shared<TabBarController>();
  auto other = std::make_shared<ViewController>();
  tabs->setViewControllers({other, nav});
  // Nothing has been selected yet, so the walk goes through the first tab; after index 1 is
  // selected it goes through the navigation controller to the last controller pushed.
  EXPECT_EQ(topViewController(tabs), other);
  tabs->setSelectedIndex(1);
  EXPECT_EQ(topViewController(tabs), leaf);
  EXPECT_EQ(topViewController(nullptr), nullptr);

  window->setRootViewController(tabs);
  // The leaf can present only when its view is in the window, so the tab controller's view is
  // loaded before the leaf is asked.
  tabs->loadViewIfNeeded();
  leaf->present(makeAlert(), false);
  ASSERT_NE(leaf->presentedViewController(), nullptr) << "the leaf's view is in the window";
  EXPECT_EQ(topViewController(tabs), leaf->presentedViewController());
}

}  // namespace
}  // namespace veranto::ui
