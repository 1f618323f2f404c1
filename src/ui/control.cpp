/*
 * Keeps a list of event and action pairs and calls those that match an event in the order they
 * were added.
 */
#include "ui/control.h"

namespace veranto::ui {

Control::Control() {
  setAccessibilityRole(AccessibilityRole::button);
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  notify(ViewProperty::enabled);
}

void Control::addAction(ControlEvent event, Action action) {
  // An empty function is dropped here, as calling it later would throw.
  if (action) actions_.push_back(Entry{event, std::move(action)});
}

void Control::sendActions(ControlEvent event) {
  // An action may add actions or release the screen that owns this control.
  auto self = weak_from_this().lock();
  // Copied first, so growing actions_ cannot invalidate the loop, and an action added during a
  // send waits for the next one.
  std::vector<Action> due;
  for (const auto& entry : actions_) {
    if (entry.event == event) due.push_back(entry.action);
  }
  for (auto& action : due)
    action(*this);
}

std::size_t Control::actionCount(ControlEvent event) const {
  std::size_t count = 0;
  for (const auto& entry : actions_)
    count += entry.event == event ? 1 : 0;
  return count;
}

}  // namespace veranto::ui
