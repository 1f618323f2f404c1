#pragma once

#include <memory>
#include <vector>

#include "ui/view_controller.h"

namespace veranto::ui {

// A stack of screens of which the top one is shown. Minimal: push and pop without
// animation, no navigation bar.
class NavigationController : public ViewController {
 public:
  explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  void popViewController(bool animated);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;
  // What is visible: a controller presented on the navigation controller itself, or else
  // the top of the stack.
  std::shared_ptr<ViewController> visibleViewController() const;

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void show(const std::shared_ptr<ViewController>& controller);
  std::vector<std::shared_ptr<ViewController>> stack_;
};

}  // namespace veranto::ui
