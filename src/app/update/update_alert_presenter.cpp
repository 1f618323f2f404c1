/*
 * Builds a system alert from the checker's decision, adding the buttons in their given order, and
 * shows it animated.
 */
#include "app/update/update_alert_presenter.h"

#include "ui/alert_controller.h"
#include "ui/top_view_controller.h"

namespace veranto::app {

void presentUpdateAlert(const std::shared_ptr<ui::ViewController>& from, const UpdateAlert& alert) {
  auto top = ui::topViewController(from);
  if (!top || top->presentedViewController()) return;
  auto controller = ui::AlertController::make(alert.title, alert.message);
  for (const auto& button : alert.buttons) {
    ui::AlertAction action;
    action.title = button.title;
    action.style = button.style == UpdateAlertButton::Style::cancel
                       ? ui::AlertActionStyle::cancel
                       : ui::AlertActionStyle::defaultStyle;
    // The handler is chosen by title, so other buttons get none. The alert is captured by value
    // because the tap comes after this function has returned.
    if (button.title == UpdateAlert::kUpdateNowTitle) {
      action.handler = [alert] { openUpdateURL(alert); };
    }
    controller->addAction(std::move(action));
  }
  top->present(controller, true);
}

}  // namespace veranto::app
