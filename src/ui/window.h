#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/color.h"
#include "ui/geometry.h"
#include "ui/view_controller.h"
#include "ui/window_host.h"
#include "ui/window_scene.h"

namespace veranto::ui {

// Animation option bits of a view transition, as the phone's toolkit numbers them.
inline constexpr std::uint32_t kAnimationOptionAllowAnimatedContent = 0x80;
inline constexpr std::uint32_t kAnimationOptionTransitionCrossDissolve = 0x500000;

// The one window of a scene. It owns its root view controller and releases the old one
// once a replacement is on screen.
//
//   window->setRootViewController(splash);       // at once
//   window->makeKeyAndVisible();
//   window->transition(0.28, options, [&] { window->setRootViewController(next); });
//
// Appearance: a new root will appear when installed and has appeared when the
// transition ends (at once without one); the old root disappears alongside. A root
// replaced while its own transition still runs ends its appearance when the later
// transition ends, and is released then.
class Window : public std::enable_shared_from_this<Window> {
 public:
  explicit Window(std::shared_ptr<WindowScene> scene = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Inside transition()'s change block the swap is animated; elsewhere it is immediate.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // The controller on top: the root, or the last one presented over it.
  std::shared_ptr<ViewController> topPresentedController() const;
  // Whether `controller` is part of what the window shows now: the root, a controller
  // inside it or presented over it (a replaced root fading out is not).
  bool shows(const ViewController& controller) const;

  // Runs `change` now and animates what it changed over `duration` seconds.
  void transition(double duration, std::uint32_t options, const std::function<void()>& change);

  void makeKeyAndVisible();
  bool isKeyWindow() const { return isVisible_; }
  bool isVisible() const { return isVisible_; }

  void setBackgroundColor(base::Color color);
  base::Color backgroundColor() const { return backgroundColor_; }
  // The app's accent for what the backend draws itself on the window's views, such as the
  // keyboard focus ring (the phone's tint colour); none: the backend's own. Read when the
  // backend draws, so set it before the window shows.
  void setAccentColor(std::optional<base::Color> color) { accentColor_ = color; }
  const std::optional<base::Color>& accentColor() const { return accentColor_; }

  // The window's size and safe area, set by the backend.
  Size size() const { return size_; }
  void setSize(Size size);
  EdgeInsets safeAreaInsets() const { return safeAreaInsets_; }
  void setSafeAreaInsets(EdgeInsets insets);
  // Lays out the root's view (and any presented one) now.
  void layoutIfNeeded();

  struct TransitionRecord {
    double duration = 0;
    std::uint32_t options = 0;
  };
  // Every transition run on this window, oldest first.
  const std::vector<TransitionRecord>& transitions() const { return transitions_; }
  bool isTransitioning() const { return runningTransitions_ > 0; }

  WindowHost* host() const { return host_.get(); }

 private:
  friend class ViewController;
  void finishSwap(std::shared_ptr<ViewController> old, std::shared_ptr<ViewController> next);
  void didPresent(const std::shared_ptr<ViewController>& controller, bool animated);
  void didDismiss(const std::shared_ptr<ViewController>& controller, bool animated);
  void statusBarAppearanceChanged(ViewController& controller);
  void attachView(ViewController& controller);
  void detachView(ViewController& controller);

  std::shared_ptr<WindowScene> scene_;
  std::shared_ptr<WindowHost> host_;
  std::shared_ptr<ViewController> root_;
  base::Color backgroundColor_ = base::Color::clear();
  std::optional<base::Color> accentColor_;
  bool isVisible_ = false;
  Size size_{390, 844};
  EdgeInsets safeAreaInsets_;
  std::optional<TransitionRecord> currentTransition_;
  std::vector<TransitionRecord> transitions_;
  int runningTransitions_ = 0;
};

}  // namespace veranto::ui
