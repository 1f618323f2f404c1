/*
 * Builds the view tree of one sample screen in a single pass when its view loads: a hero on top,
 * an action bar, and a scrolling list between them. The hero and the bar come first because the
 * scroll view's layout is pinned to both. Views worth inspecting are kept in the screen's public
 * fields, while the stacks and holders that arrange them stay local. Button taps do nothing but
 * raise the screen's two counters.
 */
#include "gallery.h"

#include "app/components/screen_parts.h"
#include "base/weak.h"

namespace veranto::gtktest {

using app::Brand;

void GalleryScreen::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(Brand::background);

  hero = app::addHero(*root);

  auto column = ui::StackView::make(ui::Axis::vertical);
  hero->addSubview(column);
  column->setLayout(ui::Layout().edges(22, 24, 22, 24));

  icon = ui::ImageView::make(ui::Image::systemSymbol("wifi.slash", 27, ui::FontWeight::medium));
  icon->setTintColor(base::Color::white());
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  auto holder = app::makeHeroBadge(icon, 32);
  // Stack order is the order of these calls, and each custom gap is keyed to the view just added:
  // 14 goes with the badge, 6 with the title and 16 with the message.
  column->addArrangedSubview(holder);
  column->setCustomSpacing(14, *holder);

  title = app::makeHeroTitle("You're offline");
  column->addArrangedSubview(title);
  column->setCustomSpacing(6, *title);

  message = app::makeHeroMessage(
      "The veranto app needs an internet connection. Connect to Wi-Fi or "
      "mobile data and this screen will continue automatically.",
      base::Color::fromHex(0xE0E7FF));
  column->addArrangedSubview(message);
  column->setCustomSpacing(16, *message);

  // The column arranges this plain holder instead of the chip, which leaves the chip free to be
  // centred inside it.
  auto chipHolder = ui::View::make();
  chipHolder->setLayout(ui::Layout().minHeight(30));
  chip = std::make_shared<app::ChipLabel>("No internet connection");
  chip->setTextColor(base::Color::white());
  chip->setBackgroundColor(Brand::successBg);
  chip->setTextColor(Brand::successText);
  chip->setInsets({7, 14, 7, 14});
  chip->setFont(ui::Font::system(12, ui::FontWeight::medium));
  chipHolder->addSubview(chip);
  // No width is set: the chip is placed by its centre, with inequalities rather than fixed edges
  // at the sides. Top and bottom tie its height to the holder's, which is at least 30.
  chip->setLayout(ui::Layout()
                      .centerX()
                      .top()
                      .bottom()
                      .leading(0, ui::superview(), ui::Relation::atLeast)
                      .trailing(0, ui::superview(), ui::Relation::atLeast));
  column->addArrangedSubview(chipHolder);

  auto bar = app::addActionBar(*root);
  auto actions = ui::StackView::make(ui::Axis::vertical);
  app::placeActions(*bar, actions);
  continueButton = std::make_shared<app::PrimaryButton>("Continue", 56, 16, 16);
  continueButton->setEnabled(false);
  // The screen owns this button, so a handler that owned the screen would form a cycle and keep
  // both alive; the weak wrapper avoids that.
  continueButton->addAction(
      ui::ControlEvent::touchUpInside,
      base::weakly(this, [](GalleryScreen& self, ui::Control&) { ++self.continueTaps; }));
  actions->addArrangedSubview(continueButton);
  actions->setCustomSpacing(10, *continueButton);
  outline = std::make_shared<app::OutlineButton>("Open network settings", 48);
  outline->addAction(
      ui::ControlEvent::touchUpInside,
      base::weakly(this, [](GalleryScreen& self, ui::Control&) { ++self.outlineTaps; }));
  actions->addArrangedSubview(outline);

  scroll = ui::ScrollView::make();
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setAlwaysBounceVertical(true);
  root->addSubview(scroll);
  scroll->setLayout(ui::Layout().top(ui::below(hero)).leading().trailing().bottom(ui::above(bar)));
  auto list = ui::StackView::make(ui::Axis::vertical);
  list->setSpacing(16);
  scroll->contentView()->addSubview(list);
  list->setLayout(ui::Layout().edges(18));

  card = std::make_shared<app::Card>(base::Color::white(), 16, std::nullopt, true);
  auto cardColumn = ui::StackView::make(ui::Axis::vertical);
  card->addSubview(cardColumn);
  cardColumn->setLayout(ui::Layout().edges(20));
  auto cardTitle = ui::Label::make("Terms of Service");
  cardTitle->setFont(ui::Font::system(18, ui::FontWeight::medium));
  cardTitle->setTextColor(Brand::textPrimary);
  cardColumn->addArrangedSubview(cardTitle);
  cardColumn->setCustomSpacing(12, *cardTitle);
  cardBody = ui::Label::make();
  cardBody->setNumberOfLines(0);
  cardBody->setAttributedText({"By using veranto, you agree to our Terms of Service.",
                               {.font = ui::Font::system(14),
                                .color = Brand::textBody,
                                .kern = std::nullopt,
                                .lineSpacing = 5}});
  cardColumn->addArrangedSubview(cardBody);
  list->addArrangedSubview(card);

  terms = std::make_shared<app::CheckRow>("I have read and accept the Terms of Service");
  list->addArrangedSubview(terms);

  logo = ui::ImageView::make(ui::Image::named("HalvikLogo"));
  logo->setContentMode(ui::ContentMode::scaleAspectFit);
  // Only the height is fixed; aspect fit then scales the picture inside 72 without distorting it,
  // whatever width the list gives.
  logo->setLayout(ui::Layout().height(72));
  list->addArrangedSubview(logo);
}

}  // namespace veranto::gtktest
