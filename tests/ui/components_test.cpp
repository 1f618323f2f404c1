/*
 * Checks the look, size and behaviour of the app's shared components against the brand colours and
 * exact numbers. Each test builds a component directly, sets or lays it out at known sizes and
 * reads its properties back; taps go through the simulated user's helpers. The fixture's world has
 * to exist first, because it supplies the text measuring and layout that the size checks rely on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/components/brand.h"
#include "app/components/card.h"
#include "app/components/check_row.h"
#include "app/components/chip_label.h"
#include "app/components/gradient_view.h"
#include "app/components/outline_button.h"
#include "app/components/primary_button.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"

namespace veranto::app {
namespace {

class ComponentsTest : public ::testing::Test {
 protected:
  sim::SimWorld world;  // the simulated toolkit measures and lays out

  // Sets the frame and lays out at once, so that sizes a component derives from its bounds are up
  // to date when the test reads them.
  static void resize(ui::View& view, double width, double height) {
    view.setFrame(ui::Rect(0, 0, width, height));
    view.layoutIfNeeded();
  }
};

TEST_F(ComponentsTest, PrimaryButtonAlphaFollowsEveryEnabledChange) {
  PrimaryButton button("Continue", 56, 16, 16);
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.alpha(), 1.0);
  const struct {
    bool enabled;
    // Repeated values are deliberate: a second disable must leave alpha at 0.5, where multiplying
    // on each call would give 0.25, and a second enable must leave it at 1.
    double alpha;
  } steps[] = {{false, 0.5}, {false, 0.5}, {true, 1.0}, {true, 1.0}, {false, 0.5}};
  for (const auto& step : steps) {
    button.setEnabled(step.enabled);
    EXPECT_EQ(button.isEnabled(), step.enabled);
    EXPECT_EQ(button.alpha(), step.alpha) << "after setEnabled(" << step.enabled << ")";
  }
}

TEST_F(ComponentsTest, PrimaryButtonFillIsUniformIndigoAndFollowsTheBounds) {
  // The numbers are the height, the title's font size and the corner radius, as the checks on 54,
  // 15.5 and 16 below show.
  auto button = std::make_shared<PrimaryButton>("Allow and continue", 54, 15.5, 16);
  EXPECT_EQ(button->title(), "Allow and continue");
  EXPECT_EQ(button->titleColor(), base::Color::white());
  EXPECT_EQ(button->titleFont(), ui::Font::system(15.5, ui::FontWeight::semibold));
  EXPECT_EQ(button->cornerRadius(), 16);
  EXPECT_TRUE(button->clipsToBounds());
  const auto& fill = button->gradient();
  ASSERT_EQ(button->subviews().front(), fill) << "the fill lies beneath the title";
  EXPECT_EQ(fill->colors(), (std::vector<base::Color>{Brand::indigo, Brand::indigo}));
  EXPECT_EQ(fill->cornerRadius(), 16);
  // A fill that took touches could catch a finger meant for the button it lies in.
  EXPECT_FALSE(fill->isUserInteractionEnabled());

  // Placed by its owner, the button keeps the height it fixed itself.
  auto bar = ui::View::make();
  bar->addSubview(button);
  button->setLayout(ui::Layout().top().leading(20).trailing(20));
  resize(*bar, 390, 200);
  // The bar is 390 wide and the margins are 20 on each side, which leaves 350; the height of 54
  // comes from the constructor, as the layout given by the owner sets none.
  EXPECT_EQ(button->frame(), ui::Rect(20, 0, 350, 54));
  EXPECT_EQ(fill->frame(), ui::Rect(0, 0, 350, 54));
  resize(*bar, 300, 200);
  EXPECT_EQ(fill->frame(), ui::Rect(0, 0, 260, 54)) << "re-framed after a change of size";
  EXPECT_EQ(sim::tap(*button), sim::TapResult::tapped);
}

TEST_F(ComponentsTest, OutlineButtonStyle) {
  OutlineButton button("Open network settings", 48);
  EXPECT_EQ(button.titleColor(), Brand::indigo);
  EXPECT_EQ(button.titleFont(), ui::Font::system(14, ui::FontWeight::semibold));
  EXPECT_EQ(button.backgroundColor(), base::Color::white());
  EXPECT_EQ(button.borderWidth(), 2);
  EXPECT_EQ(button.borderColor(), Brand::indigo);
  EXPECT_EQ(button.cornerRadius(), 16);
  EXPECT_EQ(button.layout().height(), 48);
  // Unlike the primary button, which drops to 0.5, this one keeps its full alpha when disabled.
  button.setEnabled(false);
  EXPECT_EQ(button.alpha(), 1.0) << "no dimming of its own";
}

TEST_F(ComponentsTest, ChipIsItsTextPlusInsetsAndACapsuleAtEveryLayout) {
  auto chip = std::make_shared<ChipLabel>("Optional");
  // A plain label with the chip's text and font gives the bare text size, so the chip's insets can
  // be checked as a difference: 22 across and 10 down.
  auto plain = ui::Label::make("Optional");
  plain->setFont(ui::Font::system(11.5, ui::FontWeight::semibold));
  const ui::Size text = plain->intrinsicContentSize();
  EXPECT_GT(text.width, 0);
  EXPECT_EQ(chip->intrinsicContentSize(), (ui::Size{text.width + 22, text.height + 10}));
  EXPECT_EQ(chip->cornerRadius(), 10);
  EXPECT_EQ(chip->contentHuggingPriority(ui::Axis::horizontal), ui::kPriorityRequired);
  EXPECT_EQ(chip->contentCompressionResistancePriority(ui::Axis::horizontal),
            ui::kPriorityRequired);

  resize(*chip, 80, 30);
  // The radius is half the height after each layout: 30 gives 15 and 44 gives 22. The 10 checked
  // above holds only until the first layout.
  EXPECT_EQ(chip->cornerRadius(), 15);
  resize(*chip, 80, 44);
  EXPECT_EQ(chip->cornerRadius(), 22) << "follows the height, not the initial 10";

  // The offline pill changes insets and font; the size follows.
  chip->setInsets({7, 14, 7, 14});
  chip->setFont(ui::Font::system(12, ui::FontWeight::medium));
  plain->setFont(ui::Font::system(12, ui::FontWeight::medium));
  const ui::Size text12 = plain->intrinsicContentSize();
  EXPECT_EQ(chip->intrinsicContentSize(), (ui::Size{text12.width + 28, text12.height + 14}));
  // Placed by its own size, not stretched by a wide holder.
  auto holder = ui::View::make();
  holder->addSubview(chip);
  // Clears the 80 x 44 frame left by the resizing above, so the frame checked below can come only
  // from the holder's layout.
  chip->setFrame({});
  // The leading edge is only a lower bound, so it keeps the chip inside the holder without fixing
  // its width; the width is then the chip's own. Top and bottom are both pinned, so the holder's
  // 30 becomes the chip's height and the radius 15.
  chip->setLayout(
      ui::Layout().centerX().top().bottom().leading(0, ui::superview(), ui::Relation::atLeast));
  resize(*holder, 300, 30);
  EXPECT_EQ(chip->frame().width(), text12.width + 28);
  EXPECT_EQ(chip->cornerRadius(), 15);
}

TEST_F(ComponentsTest, CheckRowTappedTwiceIsUncheckedAfterTwoEvents) {
  auto row = std::make_shared<CheckRow>("I have read and accept the Terms of Service");
  int events = 0;
  row->addAction(ui::ControlEvent::valueChanged, [&](ui::Control&) { ++events; });
  auto* tick = sim::findByType<ui::ImageView>(*row);
  ASSERT_NE(tick, nullptr);
  // The box is reached as the tick's parent. It is a plain pointer, as are the tick and the text,
  // and all of them stay valid because the row owns its parts for the whole test.
  ui::View* box = tick->superview();
  EXPECT_EQ(tick->image()->name, "checkmark");
  auto* text = sim::findByText(*row, "I have read and accept the Terms of Service");
  ASSERT_NE(text, nullptr);

  // Everything that has to change together when the row is toggled, so that each state is compared
  // as a whole, including what assistive technology is told.
  struct Look {
    bool checked;
    base::Color background, border;
    bool tickHidden;
  };
  const Look unchecked{false, base::Color::white(), base::Color::fromHex(0xD1D5DB), true};
  const Look checked{true, Brand::indigo, Brand::indigo, false};
  auto expectLook = [&](const Look& look, const char* when) {
    EXPECT_EQ(row->isChecked(), look.checked) << when;
    EXPECT_EQ(box->backgroundColor(), look.background) << when;
    EXPECT_EQ(box->borderColor(), look.border) << when;
    EXPECT_EQ(tick->isHidden(), look.tickHidden) << when;
    EXPECT_EQ(row->isAccessibilityChecked(), look.checked) << when;
  };
  // A check box named by its text, whose parts are not read on their own.
  EXPECT_EQ(row->accessibilityRole(), ui::AccessibilityRole::checkBox);
  EXPECT_EQ(row->accessibilityLabel(), "I have read and accept the Terms of Service");
  EXPECT_EQ(tick->accessibilityRole(), ui::AccessibilityRole::decoration);
  expectLook(unchecked, "new");
  EXPECT_EQ(sim::tap(*text), sim::TapResult::tapped);  // the text reaches the row
  expectLook(checked, "after one tap");
  EXPECT_EQ(sim::tap(*box), sim::TapResult::tapped);  // so does the box
  expectLook(unchecked, "after two taps");
  // One event for each tap: unchecking reports a change just as checking does.
  EXPECT_EQ(events, 2);
}

TEST_F(ComponentsTest, CardBorderAndShadowOnlyWhenAsked) {
  // The arguments are the background, the corner radius, an optional border colour and whether
  // there is a shadow. Without a colour the border width is 0; with one it is 1.
  Card plain(base::Color::white(), 18, std::nullopt, false);
  EXPECT_EQ(plain.borderWidth(), 0);
  EXPECT_EQ(plain.shadowOpacity(), 0);
  EXPECT_EQ(plain.cornerRadius(), 18);
  Card bordered(base::Color::white(), 18, Brand::cardBorder, false);
  EXPECT_EQ(bordered.borderWidth(), 1);
  EXPECT_EQ(bordered.borderColor(), Brand::cardBorder);
  Card shadowed(base::Color::white(), 16, std::nullopt, true);
  EXPECT_EQ(shadowed.borderWidth(), 0);
  EXPECT_EQ(shadowed.shadowColor(), base::Color::black());
  EXPECT_EQ(shadowed.shadowOpacity(), 0.05);
  EXPECT_EQ(shadowed.shadowRadius(), 10);
  EXPECT_EQ(shadowed.shadowOffset(), (ui::Size{0, 4}));
  // Clipping to the bounds would cut off a shadow, which is drawn outside them.
  EXPECT_FALSE(shadowed.clipsToBounds()) << "the shadow stays visible";
}

TEST_F(ComponentsTest, GradientStopsRunInOrderFromStartToEnd) {
  GradientView hero({Brand::indigo, Brand::indigoMid, Brand::violet}, {0, 0}, {1, 1});
  using Stop = ui::GradientView::Stop;
  EXPECT_EQ(
      hero.stops(),
      (std::vector<Stop>{{0.0, Brand::indigo}, {0.5, Brand::indigoMid}, {1.0, Brand::violet}}));
  EXPECT_EQ(hero.startPoint(), (ui::Point{0, 0}));
  EXPECT_EQ(hero.endPoint(), (ui::Point{1, 1}));
}

}  // namespace
}  // namespace veranto::app
