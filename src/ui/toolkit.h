#pragma once

#include <memory>
#include <string_view>

#include "ui/geometry.h"
#include "ui/text.h"

// Stands for: UIKit text measurement and Auto Layout on the phone; Pango and the frame layout on
// the desktop.

namespace veranto::ui {

class View;

// Text to be measured: what a label would draw.
struct TextMeasureRequest {
  std::string_view text;  // not owned: the text outlives the request
  Font font;
  double kern = 0;
  double lineSpacing = 0;
  int numberOfLines = 1;  // 0: as many as needed
  double maxWidth = 0;    // 0: unbounded
};

// What the view layer asks of the backend that shows it: the core never measures text
// or computes frames itself. The simulation installs a deterministic one; the desktop
// backend one that asks its text engine and lays out with its widgets.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // The size that `request` takes when drawn.
  virtual Size measureText(const TextMeasureRequest& request) const = 0;
  // Lays out the tree that holds `view` now: frames and safe areas set, layout hooks called.
  virtual void layoutIfNeeded(View& view) = 0;
  // `view` asks to be laid out before the next frame.
  virtual void setNeedsLayout(View& /*view*/) {}

  // The installed toolkit; null when none is installed (nothing is measured then).
  static Toolkit* current();
  static void install(std::shared_ptr<Toolkit> toolkit);
};

}  // namespace veranto::ui
