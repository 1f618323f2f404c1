#pragma once

#include <memory>
#include <vector>

#include "ui/view_controller.h"

namespace veranto::ui {

// Screens side by side of which the selected one is shown. Minimal: no tab bar drawn.
class TabBarController : public ViewController {
 public:
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  std::size_t selectedIndex() const { return selected_; }
  void setSelectedIndex(std::size_t index);
  // None when there are no tabs.
  std::shared_ptr<ViewController> selectedViewController() const;

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void show();
  std::vector<std::shared_ptr<ViewController>> tabs_;
  std::size_t selected_ = 0;
};

}  // namespace veranto::ui
