#pragma once

#include <memory>
#include <string>

#include "app/components/gradient_view.h"
#include "base/color.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/stack_view.h"
#include "ui/view.h"

namespace veranto::app {

// The frame the permissions and offline screens share: a gradient hero along the top with
// a round badge and a white title, and a white action bar along the bottom whose column of
// actions ends in the maker's credit. The screen fills in its own content.
//
//   auto hero = addHero(*view());                      // under the top safe area
//   stack->addArrangedSubview(makeHeroBadge(icon, 32));
//   stack->addArrangedSubview(makeHeroTitle("You're offline"));
//   auto bar = addActionBar(*view());                  // along the bottom
//   column->addArrangedSubview(makeMakerCredit());
//   placeActions(*bar, column);
//   auto content = addScrollColumn(*addMiddleScroll(*view(), hero, bar));

// The hero, added to `screen`: indigo to violet from the top left to the bottom right,
// full width under the top safe area, its bottom corners rounded; its content sets the
// height.
std::shared_ptr<GradientView> addHero(ui::View& screen);

// The hero's badge, 62 points high: a translucent white circle with a hairline ring and
// `image` centred in it at `side` points square.
std::shared_ptr<ui::View> makeHeroBadge(const std::shared_ptr<ui::ImageView>& image, double side);

// The hero's title: 23 medium, white, centred, on as many lines as it needs.
std::shared_ptr<ui::Label> makeHeroTitle(const std::string& text);

// The hero's message under the title: 13.5 regular in `color`, 4 points between lines,
// centred, on as many lines as it needs.
std::shared_ptr<ui::Label> makeHeroMessage(const std::string& text, base::Color color);

// The action bar, added to `screen`: white, its top corners rounded, a soft shadow upwards,
// full width along the bottom; its content sets the height.
std::shared_ptr<ui::View> addActionBar(ui::View& screen);

// Puts `actions` into the bar with its margins: 14 above, 20 at the sides, 10 above the
// bottom safe area.
void placeActions(ui::View& bar, const std::shared_ptr<ui::StackView>& actions);

// "Powered by Halvik Group" under the actions: 11 regular, centred.
std::shared_ptr<ui::Label> makeMakerCredit();

// The vertical scroll view between `hero` and `bar` (the safe area where either is null),
// added to `screen`: it always bounces and shows no indicator.
std::shared_ptr<ui::ScrollView> addMiddleScroll(ui::View& screen,
                                                const std::shared_ptr<ui::View>& hero,
                                                const std::shared_ptr<ui::View>& bar);

// A vertical stack filling the scroll view's content 18 points in from every edge.
std::shared_ptr<ui::StackView> addScrollColumn(ui::ScrollView& scroll);

}  // namespace veranto::app
