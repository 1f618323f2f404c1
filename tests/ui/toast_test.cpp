/*
 * Follows a toast's bubble from its arrival to its removal in virtual time. An observer on the
 * host view turns each addition, alpha change and removal into a line of text with its time, so a
 * whole life can be compared as one list. Other tests check overlapping toasts, placement, and a
 * host that goes away before its toast has finished.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/components/toast.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/animation.h"
#include "ui/label.h"

namespace veranto::app {
namespace {

constexpr const char* kMessage =
    "Still no internet connection. Turn on Wi-Fi or mobile data and try again.";

// What a renderer hears of the bubbles: additions, alpha changes with their animation,
// removals, each at its virtual time.
class TimelineObserver : public ui::ViewObserver {
 public:
  explicit TimelineObserver(sim::SimWorld& world) : world_(world) {}
  // Reads the current animation while the change is being reported, which ties the duration to
  // this very change; a change outside an animation is written as "over 0".
  void viewDidChange(ui::View& view, ui::ViewProperty property) override {
    if (property != ui::ViewProperty::alpha) return;
    const auto* animation = ui::currentAnimation();
    events.push_back(at() + "alpha " + number(view.alpha()) + " over " +
                     number(animation ? animation->duration : 0));
  }
  void viewDidAddSubview(ui::View&, ui::View& child) override {
    events.push_back(at() + "added at alpha " + number(child.alpha()));
  }
  void viewWillRemoveSubview(ui::View&, ui::View&) override { events.push_back(at() + "removed"); }
  std::vector<std::string> events;

 private:
  std::string at() { return number(world_.now()) + ": "; }
  // %g drops trailing zeros and keeps six significant digits, so times read as "3.2" or "0" and
  // tiny rounding errors in the clock don't show in the text.
  static std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }
  sim::SimWorld& world_;
};

class ToastTest : public ::testing::Test {
 protected:
  // Declared before the observer, which keeps a reference to it: members are built in order and
  // destroyed in reverse, so the reference stays valid.
  sim::SimWorld world;
  std::shared_ptr<ui::View> screen = ui::View::make();
  std::shared_ptr<TimelineObserver> observer = std::make_shared<TimelineObserver>(world);

  void SetUp() override { screen->setObserver(observer); }
  void layOut() { world.toolkit().layout(*screen, ui::Rect(0, 0, 390, 844), {47, 0, 34, 0}); }
};

TEST_F(ToastTest, FadesInHoldsFadesOutAndIsRemovedAtThreeAndAHalfSeconds) {
  auto existing = ui::View::make();
  screen->addSubview(existing);
  // Adding the existing view was recorded too; clearing leaves only what the toast does.
  observer->events.clear();
  Toast::show(kMessage, *screen);
  ASSERT_EQ(screen->subviews().size(), 2u);
  std::weak_ptr<ui::View> bubble = screen->subviews().back();  // on top of what was there
  auto* label = sim::findByType<ui::Label>(*bubble.lock());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), kMessage);
  EXPECT_EQ(label->textColor(), base::Color::white());
  EXPECT_EQ(label->font(), ui::Font::system(14));
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(bubble.lock()->backgroundColor(), base::Color::black(0.85));
  EXPECT_EQ(bubble.lock()->cornerRadius(), 14);

  // Stops one millisecond short of the end, then takes that last step, so a bubble removed too
  // early or too late fails.
  world.advance(3.499);
  EXPECT_FALSE(bubble.expired());
  world.advance(0.001);
  EXPECT_TRUE(bubble.expired()) << "nothing holds the bubble once it is removed";
  EXPECT_EQ(observer->events,
            (std::vector<std::string>{"0: added at alpha 0", "0: alpha 1 over 0.2",
                                      "3.2: alpha 0 over 0.3", "3.5: removed"}));
  EXPECT_EQ(world.queue().pendingCount(), 0u);
}

TEST_F(ToastTest, TwoCallsGiveTwoIndependentBubbles) {
  Toast::show("First", *screen);
  world.advance(1.0);
  Toast::show("First", *screen);
  ASSERT_EQ(screen->subviews().size(), 2u);
  auto first = screen->subviews()[0];
  auto second = screen->subviews()[1];
  layOut();
  EXPECT_EQ(first->frame(), second->frame()) << "the same place, the later one on top";
  // The second bubble is only 2.5 s old here, short of the 3.2 s at which its own fade-out would
  // start.
  world.advance(2.5);  // 3.5 s after the first call
  ASSERT_EQ(screen->subviews().size(), 1u);
  EXPECT_EQ(screen->subviews()[0], second);
  EXPECT_EQ(second->alpha(), 1.0) << "the second is neither shortened nor faded";
  world.advance(1.0);
  EXPECT_TRUE(screen->subviews().empty());
}

TEST_F(ToastTest, BubbleSitsAboveTheSafeAreaAndALongTextWraps) {
  Toast::show("Hi", *screen);
  Toast::show(kMessage, *screen);
  layOut();
  auto shortBubble = screen->subviews()[0];
  auto longBubble = screen->subviews()[1];
  // 14 pt text: 7 points a character, 16.8 a line; insets 12 and 18.
  EXPECT_EQ(shortBubble->frame(), ui::Rect(195 - 25, 714 - 40.8, 50, 40.8));
  // The 73 characters need 511 points, but a bubble of 326 less its side insets of 36 leaves 290
  // for text, hence two lines and a height of 57.6.
  EXPECT_DOUBLE_EQ(longBubble->frame().width(), 390 - 64);
  EXPECT_DOUBLE_EQ(longBubble->frame().maxY(), 844 - 34 - 96);
  EXPECT_DOUBLE_EQ(longBubble->frame().height(), 2 * 16.8 + 24) << "two lines, grown upwards";
}

TEST_F(ToastTest, AHostThatGoesFirstLeavesNothingBehind) {
  Toast::show(kMessage, *screen);
  std::weak_ptr<ui::View> bubble = screen->subviews().back();
  // Drops the host just after the toast was shown, so the later steps of its timeline come due
  // with no host left.
  screen.reset();
  world.advance(3.5);
  EXPECT_TRUE(bubble.expired());
}

}  // namespace
}  // namespace veranto::app
