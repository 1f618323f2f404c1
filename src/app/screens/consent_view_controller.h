#pragma once

#include "ui/view_controller.h"

namespace veranto::app {

// Placeholder until the consent screen is built: records consent and hands over.
class ConsentViewController : public ui::ViewController {
 public:
  explicit ConsentViewController(bool fromBack) : fromBack_(fromBack) {}
  bool fromBack() const { return fromBack_; }
  void continueTapped();

 private:
  bool fromBack_;
};

}  // namespace veranto::app
