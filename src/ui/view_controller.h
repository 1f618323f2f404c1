#pragma once

#include <memory>

#include "ui/view.h"

namespace veranto::ui {

class Window;

enum class StatusBarStyle { defaultStyle, darkContent, lightContent };

// A screen: owns a view that is loaded on demand, and receives the appearance callbacks
// from the window that shows it. Always owned by a std::shared_ptr.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The root view, loaded (loadView, then viewDidLoad once) on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded();

  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }

  // The window whose root this controller is, if any.
  Window* window() const { return window_; }

  // Appearance, driven by the window.
  enum class Appearance { disappeared, appearing, appeared, disappearing };
  Appearance appearance() const { return appearance_; }
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

 protected:
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

 private:
  friend class Window;
  std::shared_ptr<View> view_;
  Window* window_ = nullptr;
  Appearance appearance_ = Appearance::disappeared;
  bool animatedTransition_ = false;
  bool loading_ = false;
};

}  // namespace veranto::ui
