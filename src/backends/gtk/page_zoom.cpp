#include "backends/gtk/page_zoom.h"

#include <iterator>

namespace veranto::gtk {
namespace {

constexpr double kSteps[] = {0.30, 0.50, 0.67, 0.80, 0.90, 1.00, 1.10,
                             1.20, 1.33, 1.50, 1.70, 2.00, 2.40, 3.00};
// Levels this close count as the step (a stored 1.1 read back as 1.0999999).
constexpr double kSame = 0.005;

}  // namespace

double zoomedIn(double level) {
  for (double step : kSteps) {
    if (step > level + kSame) return step;
  }
  return std::end(kSteps)[-1];
}

double zoomedOut(double level) {
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it) {
    if (*it < level - kSame) return *it;
  }
  return kSteps[0];
}

}  // namespace veranto::gtk
