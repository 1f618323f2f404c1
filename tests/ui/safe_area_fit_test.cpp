#include <gtest/gtest.h>

#include "testing/sim_world.h"
#include "ui/label.h"
#include "ui/layout.h"
#include "ui/view.h"

namespace veranto::ui {
namespace {

// A bottom bar whose content stops above the home indicator: the bar itself reaches the
// screen's edge, so its height includes the safe-area inset it covers, and its content
// keeps its full height.
TEST(SafeAreaFit, ABarPinnedToTheBottomEdgeGrowsByTheInsetItReachesUnder) {
  sim::SimWorld world;
  auto root = View::make();
  auto bar = View::make();
  root->addSubview(bar);
  bar->setLayout(Layout().leading().trailing().bottom());
  auto text = Label::make("Powered by Halvik Group");
  text->setFont(Font::system(10));  // 12 points high in the simulation
  bar->addSubview(text);
  text->setLayout(Layout().top(14).leading(20).trailing(20).bottom(10, safeArea()));

  world.toolkit().layout(*root, Rect(0, 0, 390, 844), {47, 0, 34, 0});
  EXPECT_DOUBLE_EQ(bar->frame().height(), 14 + 12 + 10 + 34);
  EXPECT_DOUBLE_EQ(bar->frame().maxY(), 844);
  EXPECT_DOUBLE_EQ(text->frame().height(), 12);
  EXPECT_DOUBLE_EQ(text->frame().maxY(), bar->frame().height() - 34 - 10);

  // Away from the edge the bar covers no inset and keeps its content's height.
  bar->setLayout(Layout().bottom(200));
  world.toolkit().layout(*root, Rect(0, 0, 390, 844), {47, 0, 34, 0});
  EXPECT_DOUBLE_EQ(bar->frame().height(), 14 + 12 + 10);
}

}  // namespace
}  // namespace veranto::ui
