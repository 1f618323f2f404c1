/*
 * Checks two views, a permission card and a progress segment, laid out by the simulated toolkit
 * without launching the app. The card tests share a fixture that gives each test a new camera card
 * at a fixed size; they read its subviews, push states into it through apply, or tap it. The
 * segment test makes its own world and reads the bar and label straight after layout. Expected
 * frames, fonts and colours are exact, so a changed constant in either view has to be changed here
 * too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/components/brand.h"
#include "app/components/chip_label.h"
#include "app/screens/permission_card.h"
#include "app/screens/progress_segment.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/image_view.h"
#include "ui/stack_view.h"

namespace veranto::app {
namespace {

class PermissionCardTest : public ::testing::Test {
 protected:
  sim::SimWorld world;  // the simulated toolkit lays the views out
  // Declared after world, so the simulation exists before the card is built and is destroyed after
  // it.
  std::shared_ptr<PermissionCard> card = std::make_shared<PermissionCard>(PermissionKind::camera);

  // 354 is the width a card gets on the permissions screen, 390 less 36 of side margins.
  void SetUp() override { world.toolkit().layout(*card, ui::Rect(0, 0, 354, 86), {}); }
};

TEST_F(PermissionCardTest, ShowsTheKindWithOptionalInTheChipsOwnColoursUntilTheFirstApply) {
  EXPECT_NE(sim::findByText(*card, "Camera"), nullptr);
  EXPECT_NE(sim::findByText(*card, "Scan a product barcode and attach photos to your orders"),
            nullptr);
  auto* icon = sim::findByType<ui::ImageView>(*card);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(*icon->image(), ui::Image::systemSymbol("camera.fill", 19, ui::FontWeight::semibold));
  EXPECT_EQ(icon->tintColor(), Brand::indigo);
  EXPECT_EQ(icon->frame().size, (ui::Size{24, 24}));
  EXPECT_EQ(icon->superview()->frame().size, (ui::Size{46, 46}));
  EXPECT_EQ(icon->superview()->backgroundColor(), Brand::indigoSoft);

  EXPECT_EQ(card->chip()->text(), "Optional");
  // apply(false, false) shows the same text on chipNeutralBg, so the clear background is what
  // tells an untouched chip from an applied one.
  EXPECT_EQ(card->chip()->backgroundColor(), base::Color::clear());
  EXPECT_EQ(card->borderColor(), Brand::cardBorder);
  EXPECT_EQ(card->cornerRadius(), 18);

  auto* row = dynamic_cast<ui::StackView*>(card->subviews().front().get());
  ASSERT_NE(row, nullptr);
  // An inset of 16 on each side leaves the row 322 by 54.
  EXPECT_EQ(row->frame(), ui::Rect(16, 16, 354 - 32, 86 - 32));
  EXPECT_EQ(row->spacing(), 14);
  EXPECT_EQ(row->alignment(), ui::StackAlignment::center);
}

TEST_F(PermissionCardTest, ApplyShowsTheStateWithGrantedWinning) {
  struct Case {
    bool granted, needsSettings;
    const char* text;
    base::Color color, background;
  };
  // The first row decides the precedence: with both flags set, granted hides the need for
  // Settings.
  const Case cases[] = {
      {true, true, "Granted", Brand::successText, Brand::successBg},
      {true, false, "Granted", Brand::successText, Brand::successBg},
      {false, true, "Settings", Brand::dangerText, Brand::dangerBg},
      {false, false, "Optional", base::Color::fromHex(0x94A3B8), Brand::chipNeutralBg},
  };
  for (const auto& c : cases) {
    // Dimmed before each call, so the alpha check below proves that apply itself restores 1.0.
    card->setAlpha(0.4);
    card->apply(c.granted, c.needsSettings);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(card->chip()->text(), c.text);
    EXPECT_EQ(card->chip()->textColor(), c.color);
    EXPECT_EQ(card->chip()->backgroundColor(), c.background);
    EXPECT_EQ(card->alpha(), 1.0);
  }
}

TEST_F(PermissionCardTest, ATouchAnywhereOnTheCardReachesTheCard) {
  int taps = 0;
  card->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++taps; });
  ui::View* targets[] = {
      sim::findByType<ui::ImageView>(*card),
      sim::findByText(*card, "Camera"),
      sim::findByText(*card, "Scan a product barcode and attach photos to your orders"),
      card->chip().get(),
      card.get(),
  };
  for (ui::View* target : targets) {
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(sim::tap(*target), sim::TapResult::tapped) << sim::typeName(*target);
  }
  // One tap for each of the five targets, all counted by the card's single action: no subview kept
  // a touch for itself.
  EXPECT_EQ(taps, 5);
}

TEST(ProgressSegment, StartsPendingWithAOneLineLabelUnderTheBar) {
  sim::SimWorld world;
  auto segment = std::make_shared<ProgressSegment>("A label far longer than its segment");
  // The height is the sum of the parts: bar 6, gap 7, label 13.2, together 26.2. The label
  // therefore starts at 13.
  world.toolkit().layout(*segment, ui::Rect(0, 0, 60, 26.2), {});
  EXPECT_EQ(segment->bar()->backgroundColor(), base::Color::white(0.2));
  EXPECT_EQ(segment->label()->textColor(), base::Color::fromHex(0xC7D2FE));
  EXPECT_EQ(segment->bar()->frame(), ui::Rect(0, 0, 60, 6));
  EXPECT_EQ(segment->bar()->cornerRadius(), 3);
  const auto& label = *segment->label();
  EXPECT_EQ(label.frame(), ui::Rect(0, 13, 60, 13.2));
  EXPECT_EQ(label.numberOfLines(), 1);
  EXPECT_EQ(label.lineBreakMode(), ui::LineBreakMode::truncateTail);
  EXPECT_EQ(label.font(), ui::Font::system(11));
  EXPECT_EQ(label.textAlignment(), ui::TextAlignment::center);
}

}  // namespace
}  // namespace veranto::app
