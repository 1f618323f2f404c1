#pragma once

#include "base/task_handle.h"
#include "ui/view_controller.h"

namespace veranto::app {

// The still launch screen: hands over to the router's choice 2.5 s after appearing.
class SplashViewController : public ui::ViewController {
 public:
  static constexpr double kHandOverDelay = 2.5;

  ui::StatusBarStyle preferredStatusBarStyle() const override {
    return ui::StatusBarStyle::darkContent;
  }

 protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void handOver();

  bool advanced_ = false;
  base::TaskHandle advanceWork_;
};

}  // namespace veranto::app
