#pragma once

#include <memory>
#include <vector>

#include "base/color.h"
#include "ui/gradient_view.h"

namespace veranto::app {

// A view filled by a linear gradient over its bounds: `colors` as evenly spaced stops in
// order, from `start` to `end` in the view's unit square ((0, 0) top left).
//
//   auto hero = std::make_shared<GradientView>(
//       std::vector{Brand::indigo, Brand::indigoMid, Brand::violet}, ui::Point{0, 0},
//       ui::Point{1, 1});
class GradientView : public ui::GradientView {
 public:
  GradientView(std::vector<base::Color> colors, ui::Point start, ui::Point end);
};

}  // namespace veranto::app
