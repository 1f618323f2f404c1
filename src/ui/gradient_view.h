#pragma once

#include <memory>
#include <vector>

#include "ui/view.h"

namespace veranto::ui {

// A view filled by a linear gradient over its whole bounds. The colours are evenly
// spaced stops in order; the points are in the unit square of the view ((0, 0) top left,
// (1, 1) bottom right).
class GradientView : public View {
 public:
  static std::shared_ptr<GradientView> make() { return std::make_shared<GradientView>(); }

  struct Stop {
    double location = 0;  // 0...1 along the line from start to end
    base::Color color;
    bool operator==(const Stop&) const = default;
  };

  const std::vector<base::Color>& colors() const { return colors_; }
  void setColors(std::vector<base::Color> colors);
  Point startPoint() const { return start_; }
  Point endPoint() const { return end_; }
  void setPoints(Point start, Point end);
  // The colours with their locations: evenly spaced, the first at 0 and the last at 1.
  std::vector<Stop> stops() const;

 private:
  std::vector<base::Color> colors_;
  Point start_{0.5, 0};
  Point end_{0.5, 1};
};

}  // namespace veranto::ui
