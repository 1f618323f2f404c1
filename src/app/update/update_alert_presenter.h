#pragma once

#include <memory>

#include "app/update/update_alert.h"
#include "ui/view_controller.h"

namespace veranto::app {

// The update checker's presenter: shows `alert` as a real alert on the top controller
// reached from `from` (what it presents, a navigation controller's visible controller, a
// tab bar controller's selected one), unless that controller is already presenting
// something. "Update now" opens the alert's URL with the system; every button closes it.
void presentUpdateAlert(const std::shared_ptr<ui::ViewController>& from, const UpdateAlert& alert);

}  // namespace veranto::app
