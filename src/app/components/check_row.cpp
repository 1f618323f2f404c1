/*
 * Keeps one flag as the row's state and derives the box colours, tick and accessibility state from
 * it in update(). A touch-up runs toggle(), which flips the flag and refreshes the look before
 * notifying listeners. The constructor also ends in update(), so the first look follows the same
 * path.
 */
#include "app/components/check_row.h"

#include "app/components/brand.h"

namespace veranto::app {

CheckRow::CheckRow(std::string text)
    : box_(ui::View::make()),
      tick_(ui::ImageView::make(ui::Image::systemSymbol("checkmark"))),
      label_(ui::Label::make(std::move(text))) {
  box_->setCornerRadius(4);
  box_->setBorderWidth(1.5);
  box_->setBorderColor(kUncheckedBorder);
  box_->setUserInteractionEnabled(false);

  tick_->setContentMode(ui::ContentMode::scaleAspectFit);
  tick_->setTintColor(base::Color::white());
  tick_->setUserInteractionEnabled(false);
  box_->addSubview(tick_);

  label_->setFont(ui::Font::system(15));
  label_->setTextColor(Brand::textPrimary);
  label_->setNumberOfLines(0);

  auto stack = ui::StackView::make(ui::Axis::horizontal);
  stack->addArrangedSubview(box_);
  stack->addArrangedSubview(label_);
  stack->setAlignment(ui::StackAlignment::center);
  stack->setSpacing(10);
  // Touches must pass through the stack, since the toggle action sits on the row.
  stack->setUserInteractionEnabled(false);
  addSubview(stack);
  stack->setLayout(ui::Layout().edges());

  box_->setLayout(ui::Layout().size(22, 22));
  // Centred, the tick leaves (22 - 14) / 2 = 4 on each side of the box.
  tick_->setLayout(ui::Layout().size(14, 14).centerX().centerY());

  setAccessibilityRole(ui::AccessibilityRole::checkBox);

  // The action belongs to the row itself, so it may use `this`.
  addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { toggle(); });
  update();
}

void CheckRow::toggle() {
  checked_ = !checked_;
  update();
  // Sent last, so a listener calling isChecked() reads the new value.
  sendActions(ui::ControlEvent::valueChanged);
}

void CheckRow::update() {
  box_->setBackgroundColor(checked_ ? Brand::indigo : base::Color::white());
  box_->setBorderColor(checked_ ? Brand::indigo : kUncheckedBorder);
  tick_->setHidden(!checked_);
  setAccessibilityChecked(checked_);
}

}  // namespace veranto::app
