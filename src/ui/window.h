#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/color.h"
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
class Window : public std::enable_shared_from_this<Window> {
 public:
  explicit Window(std::shared_ptr<WindowScene> scene = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Inside transition()'s change block the swap is animated; elsewhere it is immediate.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // Runs `change` now and animates what it changed over `duration` seconds.
  void transition(double duration, std::uint32_t options, const std::function<void()>& change);

  void makeKeyAndVisible();
  bool isKeyWindow() const { return isVisible_; }
  bool isVisible() const { return isVisible_; }

  void setBackgroundColor(base::Color color);
  base::Color backgroundColor() const { return backgroundColor_; }

  struct TransitionRecord {
    double duration = 0;
    std::uint32_t options = 0;
  };
  // Every transition run on this window, oldest first.
  const std::vector<TransitionRecord>& transitions() const { return transitions_; }
  bool isTransitioning() const { return runningTransitions_ > 0; }

  WindowHost* host() const { return host_.get(); }

 private:
  void finishSwap(std::shared_ptr<ViewController> old, std::shared_ptr<ViewController> next);

  std::shared_ptr<WindowScene> scene_;
  std::shared_ptr<WindowHost> host_;
  std::shared_ptr<ViewController> root_;
  base::Color backgroundColor_ = base::Color::clear();
  bool isVisible_ = false;
  std::optional<TransitionRecord> currentTransition_;
  std::vector<TransitionRecord> transitions_;
  int runningTransitions_ = 0;
};

}  // namespace veranto::ui
