/*
 * Lays out a permission's icon, texts and state chip in one horizontal row and restyles the chip
 * on demand. The constructor fixes everything that depends on the kind; apply() then changes only
 * the chip and the card's opacity, and can be repeated whenever the state is read again.
 */
#include "app/screens/permission_card.h"

#include <string>

#include "app/components/brand.h"
#include "app/components/chip_label.h"
#include "ui/stack_view.h"

namespace veranto::app {

using ui::Font;
using ui::FontWeight;
using ui::Layout;

// The kind is used only during construction. The chip starts as "Optional" but gets its state
// colours from apply(), so the owner should call that before the card is shown.
PermissionCard::PermissionCard(PermissionKind kind)
    : iconContainer_(ui::View::make()),
      iconView_(ui::ImageView::make(
          ui::Image::systemSymbol(std::string(kind.symbolName()), 19, FontWeight::semibold))),
      titleLabel_(ui::Label::make(std::string(kind.title()))),
      descLabel_(ui::Label::make(std::string(kind.detail()))),
      chip_(std::make_shared<ChipLabel>("Optional")) {
  setBackgroundColor(base::Color::white());
  setCornerRadius(18);
  setBorderWidth(1);
  setBorderColor(Brand::cardBorder);

  iconContainer_->setBackgroundColor(Brand::indigoSoft);
  // Half of the 46-point side, which makes the square a circle.
  iconContainer_->setCornerRadius(23);
  iconContainer_->setLayout(Layout().size(46, 46));
  iconView_->setTintColor(Brand::indigo);
  iconView_->setContentMode(ui::ContentMode::scaleAspectFit);
  iconContainer_->addSubview(iconView_);
  iconView_->setLayout(Layout().size(24, 24).centerX().centerY());

  titleLabel_->setFont(Font::system(16, FontWeight::medium));
  titleLabel_->setTextColor(Brand::textHeading);
  // No line limit: long titles and explanations wrap, and the card grows in height.
  titleLabel_->setNumberOfLines(0);
  descLabel_->setFont(Font::system(13));
  descLabel_->setTextColor(Brand::textSecondary);
  descLabel_->setNumberOfLines(0);

  auto texts = ui::StackView::make(ui::Axis::vertical);
  texts->setSpacing(3);
  texts->addArrangedSubview(titleLabel_);
  texts->addArrangedSubview(descLabel_);

  auto row = ui::StackView::make(ui::Axis::horizontal);
  row->setAlignment(ui::StackAlignment::center);
  row->setSpacing(14);
  row->addArrangedSubview(iconContainer_);
  row->addArrangedSubview(texts);
  row->addArrangedSubview(chip_);
  // Every touch inside the card goes to the card itself.
  row->setUserInteractionEnabled(false);
  addSubview(row);
  row->setLayout(Layout().edges(16));
}

// Each branch sets text, text colour and background together, so nothing of the former state
// remains when a card changes, for example from "Settings" to "Granted".
void PermissionCard::apply(bool granted, bool needsSettings) {
  if (granted) {
    chip_->setText("Granted");
    chip_->setTextColor(Brand::successText);
    chip_->setBackgroundColor(Brand::successBg);
  } else if (needsSettings) {
    chip_->setText("Settings");
    chip_->setTextColor(Brand::dangerText);
    chip_->setBackgroundColor(Brand::dangerBg);
  } else {
    chip_->setText("Optional");
    chip_->setTextColor(kOptionalText);
    chip_->setBackgroundColor(Brand::chipNeutralBg);
  }
  setAlpha(1);
}

}  // namespace veranto::app
