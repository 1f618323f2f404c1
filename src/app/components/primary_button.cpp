/*
 * Lays a gradient view under the title of a custom-type button and keeps it matched to the button:
 * its size at each layout, its corner radius once at construction.
 */
#include "app/components/primary_button.h"

#include "app/components/brand.h"

namespace veranto::app {

PrimaryButton::PrimaryButton(std::string title, double height, double fontSize, double corner)
    : ui::Button(ui::ButtonType::custom), gradient_(ui::GradientView::make()), corner_(corner) {
  setTitle(std::move(title));
  setTitleColor(base::Color::white());
  setTitleFont(ui::Font::system(fontSize, ui::FontWeight::semibold));
  setCornerRadius(corner);
  setClipsToBounds(true);

  gradient_->setColors({Brand::indigo, Brand::indigo});
  gradient_->setPoints({0, 0}, {1, 1});
  gradient_->setCornerRadius(corner);
  // The fill must not take touches meant for the button.
  gradient_->setUserInteractionEnabled(false);
  insertSubview(gradient_, 0);

  setLayout(ui::Layout().height(height));
}

void PrimaryButton::setEnabled(bool enabled) {
  ui::Button::setEnabled(enabled);
  setAlpha(isEnabled() ? 1.0 : 0.5);
}

void PrimaryButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  // bounds(), not frame(): the fill lives in the button's own coordinates.
  gradient_->setFrame(bounds());
}

}  // namespace veranto::app
