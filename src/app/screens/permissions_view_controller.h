#pragma once

#include "ui/view_controller.h"

namespace veranto::app {

// Placeholder until the permissions screen is built: finishes the onboarding.
class PermissionsViewController : public ui::ViewController {
 public:
  void proceed();

 private:
  bool advanced_ = false;
};

}  // namespace veranto::app
