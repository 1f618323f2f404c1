#pragma once

#include <functional>
#include <memory>

#include "base/color.h"

namespace veranto::ui {

class ViewController;

// What a backend does to realise one Window on screen. The simulation has none.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void setBackgroundColor(base::Color color) = 0;
  virtual void makeKeyAndVisible() = 0;
  // Shows `root` in place of whatever the window showed, cross-dissolving over `duration`
  // seconds (0: at once), and calls `completion` when the change is over.
  virtual void showRoot(const std::shared_ptr<ViewController>& root, double duration,
                        std::function<void()> completion) = 0;
};

}  // namespace veranto::ui
