/*
 * Stores a gradient's colours and end points, announces each change through notify(), and computes
 * the stops afresh on each request.
 */
#include "ui/gradient_view.h"

namespace veranto::ui {

void GradientView::setColors(std::vector<base::Color> colors) {
  colors_ = std::move(colors);
  notify(ViewProperty::gradient);
}

void GradientView::setPoints(Point start, Point end) {
  start_ = start;
  end_ = end;
  notify(ViewProperty::gradient);
}

std::vector<GradientView::Stop> GradientView::stops() const {
  std::vector<Stop> stops;
  const std::size_t n = colors_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // One colour sits at 0, avoiding a division by zero; three give 0, 0.5 and 1.
    double location = n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
    stops.push_back(Stop{location, colors_[i]});
  }
  return stops;
}

}  // namespace veranto::ui
