#include <memory>

#include "app/components/brand.h"
#include "app/screens/splash_view_controller.h"
#include "screen_fixture.h"
#include "ui/image_view.h"

namespace veranto::app {
namespace {

class SplashTest : public ScreenTest {
 protected:
  std::shared_ptr<ui::ViewController> splash() { return world.root(); }
  // The splash leaves the screen (another screen covers it) and comes back.
  void disappear() {
    splash()->beginAppearanceTransition(false, false);
    splash()->endAppearanceTransition();
  }
  void appear() {
    splash()->beginAppearanceTransition(true, false);
    splash()->endAppearanceTransition();
  }
};

TEST_F(SplashTest, ShowsTheLogoCentredOnWhiteWithTheCreditAboveTheHomeIndicator) {
  world.launch();
  EXPECT_EQ(user.screenName(), "SplashViewController");
  EXPECT_EQ(splash()->preferredStatusBarStyle(), ui::StatusBarStyle::darkContent);
  EXPECT_EQ(splash()->view()->backgroundColor(), base::Color::white());

  auto* logo = user.find<ui::ImageView>();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->image()->name, "HalvikLogo");
  EXPECT_EQ(logo->contentMode(), ui::ContentMode::scaleAspectFit);
  EXPECT_EQ(logo->frame(), ui::Rect(195 - 80, 422 - 80, 160, 160));

  auto& credit = label("Powered by");
  ASSERT_TRUE(credit.attributedText());
  const auto& attributes = credit.attributedText()->attributes;
  EXPECT_EQ(attributes.font, ui::Font::system(12, ui::FontWeight::medium));
  EXPECT_EQ(attributes.color, Brand::textMuted);
  EXPECT_EQ(attributes.kern, 1.2);
  auto& maker = label("Halvik Group");
  EXPECT_EQ(maker.font(), ui::Font::system(16, ui::FontWeight::medium));
  EXPECT_EQ(maker.textColor(), base::Color::fromHex(0x374151));

  auto& stack = stackOf(credit);
  auto& rule = *stack.arrangedSubviews().front();
  EXPECT_EQ(rule.frame().size, (ui::Size{48, 1}));
  EXPECT_EQ(rule.backgroundColor(), Brand::hairline);
  EXPECT_EQ(stack.spacingAfter(rule), 16);
  EXPECT_EQ(stack.spacingAfter(credit), 4);
  EXPECT_EQ(stack.alignment(), ui::StackAlignment::center);
  // The footer ends on the safe area's bottom, the stack 20 above it.
  auto* footer = stack.superview();
  EXPECT_DOUBLE_EQ(footer->frame().maxY(), 844 - 34);
  EXPECT_DOUBLE_EQ(stack.frame().maxY(), footer->frame().height() - 20);
  EXPECT_DOUBLE_EQ(stack.frame().x(), 32);
}

TEST_F(SplashTest, AppearingAgainWithoutDisappearingKeepsTheFirstHandOver) {
  // A second viewDidAppear (a container replaying it) must not schedule a second task.
  struct ReplayingSplash : SplashViewController {
    using SplashViewController::viewDidAppear;
  };
  world.launch();
  auto replaying = std::make_shared<ReplayingSplash>();
  world.window()->setRootViewController(replaying);  // appears at 0
  world.advance(1.0);
  replaying->viewDidAppear(false);
  world.advance(10);
  EXPECT_EQ(changesTo("ConsentViewController"), 1);
  EXPECT_DOUBLE_EQ(world.rootChanges().at(2).time, 2.5);
}

TEST_F(SplashTest, DisappearingBeforeTheHandOverCancelsItAndTheNextAppearanceWaitsAnew) {
  world.launch();
  world.advance(2.4);
  disappear();
  world.advance(5);
  EXPECT_EQ(rootNames().size(), 1u);  // still the splash, nothing handed over

  appear();  // at 7.4: a fresh 2.5 s
  world.advance(2.499);
  EXPECT_EQ(user.screenName(), "SplashViewController");
  world.advance(0.001);
  EXPECT_EQ(user.screenName(), "ConsentViewController");
  EXPECT_DOUBLE_EQ(lastChangeTime(), 9.9);
}

TEST_F(SplashTest, AfterHandingOverItNeverAsksTheRouterAgain) {
  world.launch();
  auto old = splash();
  world.advance(kSplash + kFade);  // handed over; the fade has ended
  ASSERT_EQ(rootNames().size(), 2u);
  // Shown once more (held here, outside the window): a new task runs but does nothing.
  old->beginAppearanceTransition(true, false);
  old->endAppearanceTransition();
  world.advance(10);
  EXPECT_EQ(rootNames().size(), 2u);
  std::weak_ptr<ui::ViewController> weak = old;
  old.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace veranto::app
