#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/view_controller.h"

namespace veranto::ui {

enum class AlertActionStyle { defaultStyle, cancel, destructive };

struct AlertAction {
  std::string title;
  AlertActionStyle style = AlertActionStyle::defaultStyle;
  std::function<void()> handler;  // may be empty
};

// A modal alert with a title, a message and buttons in the order they were added.
// Every button closes the alert, then runs its handler.
//
//   auto alert = AlertController::make("Update available", message);
//   alert->addAction({"Update now", AlertActionStyle::defaultStyle, [url] { open(url); }});
//   alert->addAction({"Later", AlertActionStyle::cancel, nullptr});
//   top->present(alert, true);
//
// Its view is a plain tree (a dimmed backdrop, a box with the two labels and one button
// per action) that any backend can draw; tapping a button there presses the action.
class AlertController : public ViewController {
 public:
  AlertController(std::string title, std::string message);
  static std::shared_ptr<AlertController> make(std::string title, std::string message);

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  void addAction(AlertAction action);
  const std::vector<AlertAction>& actions() const { return actions_; }

  // Presses a button: the alert closes, then the handler runs. False when there is no
  // such button.
  bool performAction(std::size_t index);
  bool performAction(const std::string& title);

 protected:
  void loadView() override;

 private:
  std::string title_;
  std::string message_;
  std::vector<AlertAction> actions_;
};

}  // namespace veranto::ui
