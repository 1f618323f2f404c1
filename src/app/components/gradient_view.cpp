/*
 * Hands its stops and end points straight to the base gradient view's setters.
 */
#include "app/components/gradient_view.h"

namespace veranto::app {

GradientView::GradientView(std::vector<base::Color> colors, ui::Point start, ui::Point end) {
  setColors(std::move(colors));
  setPoints(start, end);
}

}  // namespace veranto::app
