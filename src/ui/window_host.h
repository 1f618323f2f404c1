#pragma once

#include <functional>
#include <memory>

#include "base/color.h"

// Stands for: UIWindow and its view transitions on the phone; a GTK window with a cross-fading
// stack on the desktop.

namespace veranto::ui {

class ViewController;
class Window;

// What a backend does to realise one Window on screen. Windows made without a scene
// have none.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Called once by the window that this host realises, from its constructor: a host sets
  // the window's size and safe area here.
  virtual void attach(Window& /*window*/) {}
  virtual void setBackgroundColor(base::Color color) = 0;
  virtual void makeKeyAndVisible() = 0;
  // Shows `root` in place of whatever the window showed, cross-dissolving over `duration`
  // seconds (0: at once), and calls `completion` when the change is over.
  virtual void showRoot(const std::shared_ptr<ViewController>& root, double duration,
                        std::function<void()> completion) = 0;
  // A controller was presented over the window's content, or dismissed.
  virtual void present(const std::shared_ptr<ViewController>& /*controller*/, bool /*animated*/) {}
  virtual void dismiss(const std::shared_ptr<ViewController>& /*controller*/, bool /*animated*/) {}
  // The controller's preferred status bar style may have changed.
  virtual void statusBarAppearanceChanged(ViewController& /*controller*/) {}
};

}  // namespace veranto::ui
