#pragma once

#include <memory>

#include "ui/view_controller.h"

namespace veranto::ui {

// The controller to present on, starting at `from`: what it presents, else a navigation
// controller's visible controller, else a tab bar controller's selected one, walked
// again from there; `from` itself when none applies.
std::shared_ptr<ViewController> topViewController(std::shared_ptr<ViewController> from);

}  // namespace veranto::ui
