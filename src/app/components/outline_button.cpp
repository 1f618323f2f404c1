/*
 * Styles a custom-type button once, in its constructor; only the title and the height differ
 * between instances.
 */
#include "app/components/outline_button.h"

#include "app/components/brand.h"

namespace veranto::app {

OutlineButton::OutlineButton(std::string title, double height)
    : ui::Button(ui::ButtonType::custom) {
  setTitle(std::move(title));
  setTitleColor(Brand::indigo);
  setTitleFont(ui::Font::system(14, ui::FontWeight::semibold));
  setBackgroundColor(base::Color::white());
  setCornerRadius(16);
  setBorderWidth(2);
  setBorderColor(Brand::indigo);
  // Width and position stay open here.
  setLayout(ui::Layout().height(height));
}

}  // namespace veranto::app
