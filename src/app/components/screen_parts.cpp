/*
 * Builds the pieces of a screen as free functions that keep no state. Those named with "add" also
 * put the new piece into the view they are given, while those named with "make" leave that to the
 * caller. The hero and the bar take their height from their content and the scroll view takes what
 * lies between them, so both must exist before they are passed to addMiddleScroll.
 */
#include "app/components/screen_parts.h"

#include <vector>

#include "app/components/brand.h"

namespace veranto::app {

using ui::Font;
using ui::FontWeight;
using ui::Layout;

std::shared_ptr<GradientView> addHero(ui::View& screen) {
  auto hero =
      std::make_shared<GradientView>(std::vector{Brand::indigo, Brand::indigoMid, Brand::violet},
                                     ui::Point{0, 0}, ui::Point{1, 1});
  hero->setCornerRadius(28);
  hero->setMaskedCorners(ui::kCornersBottom);
  hero->setClipsToBounds(true);
  screen.addSubview(hero);
  // No height or bottom edge is given: the subviews the caller adds have to determine it.
  hero->setLayout(Layout().top(ui::safeArea()).leading().trailing());
  return hero;
}

// The holder fixes only its height, so the circle stays centred however wide the parent makes it.
// Radius 31 is half of 62, which turns the square into a circle.
std::shared_ptr<ui::View> makeHeroBadge(const std::shared_ptr<ui::ImageView>& image, double side) {
  auto holder = ui::View::make();
  holder->setLayout(Layout().height(62));
  auto circle = ui::View::make();
  circle->setBackgroundColor(base::Color::white(0.15));
  circle->setCornerRadius(31);
  circle->setBorderWidth(1);
  circle->setBorderColor(base::Color::white(0.25));
  holder->addSubview(circle);
  circle->setLayout(Layout().size(62, 62).centerX().centerY());
  circle->addSubview(image);
  image->setLayout(Layout().size(side, side).centerX().centerY());
  return holder;
}

std::shared_ptr<ui::Label> makeHeroTitle(const std::string& text) {
  auto title = ui::Label::make(text);
  title->setFont(Font::system(23, FontWeight::medium));
  title->setTextColor(base::Color::white());
  title->setTextAlignment(ui::TextAlignment::center);
  title->setNumberOfLines(0);
  return title;
}

std::shared_ptr<ui::Label> makeHeroMessage(const std::string& text, base::Color color) {
  auto message = ui::Label::make();
  message->setNumberOfLines(0);
  message->setTextAlignment(ui::TextAlignment::center);
  message->setAttributedText(
      {text, {.font = Font::system(13.5), .color = color, .kern = std::nullopt, .lineSpacing = 4}});
  return message;
}

std::shared_ptr<ui::View> addActionBar(ui::View& screen) {
  auto bar = ui::View::make();
  bar->setBackgroundColor(base::Color::white());
  bar->setCornerRadius(22);
  bar->setMaskedCorners(ui::kCornersTop);
  bar->setShadowColor(base::Color::black());
  bar->setShadowOpacity(0.08);
  bar->setShadowRadius(12);
  // The negative y offset moves the shadow up, over the content above the bar.
  bar->setShadowOffset({0, -4});
  screen.addSubview(bar);
  bar->setLayout(Layout().leading().trailing().bottom());
  return bar;
}

void placeActions(ui::View& bar, const std::shared_ptr<ui::StackView>& actions) {
  bar.addSubview(actions);
  // Pinned at top and bottom, the actions size the bar: 100 points of actions make 14 + 100 + 10 =
  // 124, plus the bottom safe area.
  actions->setLayout(Layout().top(14).leading(20).trailing(20).bottom(10, ui::safeArea()));
}

std::shared_ptr<ui::Label> makeMakerCredit() {
  auto credit = ui::Label::make("Powered by Halvik Group");
  credit->setFont(Font::system(11));
  credit->setTextColor(Brand::footerText);
  credit->setTextAlignment(ui::TextAlignment::center);
  return credit;
}

std::shared_ptr<ui::ScrollView> addMiddleScroll(ui::View& screen,
                                                const std::shared_ptr<ui::View>& hero,
                                                const std::shared_ptr<ui::View>& bar) {
  auto scroll = ui::ScrollView::make();
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setAlwaysBounceVertical(true);
  screen.addSubview(scroll);
  // Each neighbour may be null on its own: with a hero and no bar, the view runs from below the
  // hero to the bottom safe area.
  scroll->setLayout(Layout()
                        .top(hero ? ui::below(hero) : ui::safeArea())
                        .leading()
                        .trailing()
                        .bottom(bar ? ui::above(bar) : ui::safeArea()));
  return scroll;
}

std::shared_ptr<ui::StackView> addScrollColumn(ui::ScrollView& scroll) {
  auto column = ui::StackView::make(ui::Axis::vertical);
  scroll.contentView()->addSubview(column);
  // The column's height plus both margins gives the scrollable height: 300 points become 336.
  column->setLayout(Layout().edges(18));
  return column;
}

}  // namespace veranto::app
