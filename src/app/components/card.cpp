/*
 * Styles the view once, at construction, from the arguments.
 */
#include "app/components/card.h"

namespace veranto::app {

Card::Card(base::Color background, double cornerRadius, std::optional<base::Color> borderColor,
           bool shadow) {
  setBackgroundColor(background);
  setCornerRadius(cornerRadius);
  setClipsToBounds(false);
  // Without a colour neither border setter runs, so the width stays at the view's default.
  if (borderColor) {
    setBorderWidth(1);
    setBorderColor(*borderColor);
  }
  if (shadow) {
    setShadowColor(base::Color::black());
    setShadowOpacity(0.05);
    setShadowRadius(10);
    setShadowOffset({0, 4});
  }
}

}  // namespace veranto::app
