/*
 * Turns an alert's title, message and action list into a plain view tree, and routes a button tap
 * back to the action at the same index. Construction and addAction only store data; loadView reads
 * the list once, so an action needs to be added before the view loads to get a button. A tap runs
 * the control's action, which calls performAction; that dismisses the alert first and calls the
 * handler afterwards.
 */
#include "ui/alert_controller.h"

#include "base/weak.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/stack_view.h"

namespace veranto::ui {
namespace {
constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
constexpr base::Color kSystemBlue = base::Color::fromHex(0x007AFF);
constexpr base::Color kSystemRed = base::Color::fromHex(0xFF3B30);
}  // namespace

AlertController::AlertController(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)) {}

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message) {
  return std::make_shared<AlertController>(std::move(title), std::move(message));
}

void AlertController::addAction(AlertAction action) {
  actions_.push_back(std::move(action));
}

bool AlertController::performAction(std::size_t index) {
  if (index >= actions_.size()) return false;
  // Dismissing may release the last owner of this alert, so a local strong reference keeps it
  // alive until the function returns.
  auto self = weak_from_this().lock();
  // Copied out of the list, so the call below still works if actions_ changes meanwhile.
  auto handler = actions_[index].handler;
  dismiss(true);
  if (handler) handler();
  return true;
}

// The first equal title wins; a later action with the same title can be reached only by its index.
bool AlertController::performAction(const std::string& title) {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].title == title) return performAction(i);
  }
  return false;
}

void AlertController::loadView() {
  auto backdrop = View::make();
  backdrop->setBackgroundColor(base::Color::black(0.2));

  auto box = View::make();
  // Opaque: the phone's alert is a frosted material that hides the screen beneath; a
  // translucent tint without that blur would let the screen show through the text.
  box->setBackgroundColor(base::Color::white());
  box->setCornerRadius(14);
  box->setClipsToBounds(true);
  backdrop->addSubview(box);
  // The box has a fixed width but no height, so its height follows from the column inside it.
  box->setLayout(Layout().centerX().centerY().width(kBoxWidth));

  auto column = StackView::make(Axis::vertical);
  box->addSubview(column);
  column->setLayout(Layout().edges(20, 16, 0, 16));

  auto titleLabel = Label::make(title_);
  titleLabel->setFont(Font::system(17, FontWeight::semibold));
  titleLabel->setTextAlignment(TextAlignment::center);
  titleLabel->setNumberOfLines(0);
  column->addArrangedSubview(titleLabel);
  column->setCustomSpacing(4, *titleLabel);

  auto messageLabel = Label::make(message_);
  messageLabel->setFont(Font::system(13));
  messageLabel->setTextAlignment(TextAlignment::center);
  messageLabel->setNumberOfLines(0);
  column->addArrangedSubview(messageLabel);
  column->setCustomSpacing(20, *messageLabel);

  // Two buttons sit side by side; one or more than two are stacked.
  auto buttons = StackView::make(actions_.size() == 2 ? Axis::horizontal : Axis::vertical);
  buttons->setDistribution(StackDistribution::fillEqually);
  column->addArrangedSubview(buttons);
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    const auto& action = actions_[i];
    auto button = Button::make(ButtonType::system);
    button->setTitle(action.title);
    button->setTitleColor(action.style == AlertActionStyle::destructive ? kSystemRed : kSystemBlue);
    button->setTitleFont(Font::system(
        17, action.style == AlertActionStyle::cancel ? FontWeight::semibold : FontWeight::regular));
    button->setLayout(Layout().height(kButtonHeight));
    // The lambda holds the index, not the action. It keeps naming the same action because actions_
    // is only ever appended to.
    button->addAction(
        ControlEvent::touchUpInside,
        base::weakly(this, [i](AlertController& self, Control&) { self.performAction(i); }));
    buttons->addArrangedSubview(button);
  }
  setView(backdrop);
}

}  // namespace veranto::ui
