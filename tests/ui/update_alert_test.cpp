/*
 * Runs the update check from request to alert: a controller starts the check, the test answers the
 * pending HTTP request with JSON, and the alert that results is read and tapped by the simulated
 * user. The tests cover an optional and a mandatory update, the choice of the controller that
 * presents, and a screen replaced before the reply comes. The world has to be reachable and
 * launched before a check starts, which the fixture sees to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/update/update_checker.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/alert_controller.h"
#include "ui/navigation_controller.h"

namespace veranto::app {
namespace {

// The update check as the store screen runs it, with the real alert on screen.
class UpdateAlertTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
  sim::SimUser user{world};
  std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();

  void SetUp() override {
    world.setReachable(true);
    world.launch();
    world.window()->setRootViewController(screen);
  }

  // Runs one check from `from` and answers it with `body`.
  void checkAndReply(const std::shared_ptr<ui::ViewController>& from, const std::string& body) {
    UpdateChecker::shared().checkIfNeeded(from);
    // Exactly one request must be waiting: this catches a check that was skipped as well as one
    // sent twice. A failed ASSERT here returns only from this helper, not from the test that
    // called it.
    ASSERT_EQ(world.http().pendingCount(), 1u);
    world.http().reply({body, 200, std::nullopt});
    // The alert appears only once the work queued by the reply has run.
    world.runUntilIdle();
  }
};

TEST_F(UpdateAlertTest, ReplyShowsTheAlertAndUpdateNowOpensTheURL) {
  checkAndReply(screen, R"({"success": true, "update_available": true,
      "latest_version_code": 46, "latest_version_name": "2.4",
      "url": "https://shop.veranto.example/get-the-app"})");
  auto alert = user.alert();
  ASSERT_NE(alert, nullptr) << user.dump();
  EXPECT_EQ(alert->presentingViewController(), screen);
  EXPECT_EQ(alert->title(), "Update available");
  // The new version's name comes from the reply, not from its numeric code 46, which doesn't
  // appear in the text.
  EXPECT_EQ(alert->message(),
            "veranto 2.4 is available. You have version 2.0.\n\n"
            "Update now to get the latest fixes and improvements.");
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0].title, "Update now");
  EXPECT_EQ(alert->actions()[0].style, ui::AlertActionStyle::defaultStyle);
  EXPECT_EQ(alert->actions()[1].title, "Later");
  EXPECT_EQ(alert->actions()[1].style, ui::AlertActionStyle::cancel);

  EXPECT_EQ(user.tap("Update now"), sim::TapResult::tapped);
  EXPECT_EQ(user.alert(), nullptr);
  EXPECT_EQ(world.system().openedURLs,
            (std::vector<std::string>{"https://shop.veranto.example/get-the-app"}));
}

TEST_F(UpdateAlertTest, LaterClosesWithoutOpeningAndMandatoryHasOneButton) {
  checkAndReply(screen, R"({"success": true, "update_available": true,
      "latest_version_code": 50, "latest_version_name": "3.0", "url": "https://a.example/"})");
  EXPECT_EQ(user.tap("Later"), sim::TapResult::tapped);
  EXPECT_EQ(user.alert(), nullptr);
  EXPECT_TRUE(world.system().openedURLs.empty());

  // Moves the clock on by the whole check interval so that the second check sends a request, which
  // the helper insists on.
  world.clock().set(world.clock().now() + UpdateChecker::kCheckInterval);
  // This reply is marked mandatory and has no version name; the alert must still appear, with its
  // update button alone.
  checkAndReply(screen, R"({"success": true, "update_available": true, "mandatory": true,
      "latest_version_code": 50, "url": "https://a.example/"})");
  ASSERT_NE(user.alert(), nullptr);
  ASSERT_EQ(user.alert()->actions().size(), 1u);
  EXPECT_EQ(user.find("Later"), nullptr);
  EXPECT_EQ(user.tap("Update now"), sim::TapResult::tapped);
  // The list was empty after "Later", so this single entry comes from the second alert.
  EXPECT_EQ(world.system().openedURLs, (std::vector<std::string>{"https://a.example/"}));
}

TEST_F(UpdateAlertTest, AlertGoesOnTheControllerOnTopOfTheOneGiven) {
  // The check is given the navigation controller, but its inner controller is the one on top and
  // must be the one that presents.
  auto inner = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(inner);
  world.window()->setRootViewController(nav);
  checkAndReply(nav, R"({"success": true, "update_available": true,
      "latest_version_code": 46, "url": "https://a.example/"})");
  ASSERT_NE(inner->presentedViewController(), nullptr);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(UpdateAlertTest, NoAlertFromAScreenThatIsNoLongerShown) {
  UpdateChecker::shared().checkIfNeeded(screen);
  // After the root is replaced and the test's own pointer is reset, the checker's hold is the only
  // one left, so this pointer follows exactly that hold.
  std::weak_ptr<ui::ViewController> weak = screen;
  world.window()->setRootViewController(std::make_shared<ui::ViewController>());
  screen.reset();
  EXPECT_FALSE(weak.expired()) << "the checker holds its screen until the reply";
  world.http().reply({R"({"success": true, "update_available": true,
      "latest_version_code": 46, "url": "https://a.example/"})",
                      200, std::nullopt});
  world.runUntilIdle();
  // Handling the reply must also end the checker's hold, even when no alert could be shown.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(user.alert(), nullptr) << "a screen out of the window presents nothing";
  EXPECT_TRUE(world.presentations().empty());
}

}  // namespace
}  // namespace veranto::app
