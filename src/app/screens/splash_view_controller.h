#pragma once

#include <memory>

#include "base/task_handle.h"
#include "ui/view.h"
#include "ui/view_controller.h"

namespace veranto::app {

// The still launch screen: the maker's logo on white with its credit at the bottom. It
// hands over to the router's choice 2.5 s after it has appeared, once in its life; a
// disappearance cancels the pending hand-over and the next appearance starts the full
// 2.5 s again.
class SplashViewController : public ui::ViewController {
 public:
  static constexpr double kHandOverDelay = 2.5;
  // The maker line's grey, a one-off colour of this screen.
  static constexpr base::Color kMakerColor = base::Color::fromHex(0x374151);

  ui::StatusBarStyle preferredStatusBarStyle() const override {
    return ui::StatusBarStyle::darkContent;
  }

 protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  std::shared_ptr<ui::View> makeFooter();
  void handOver();

  bool advanced_ = false;
  base::TaskHandle advanceWork_;
};

}  // namespace veranto::app
