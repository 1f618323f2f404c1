#pragma once

#include <functional>
#include <vector>

#include "ui/view.h"

namespace veranto::ui {

enum class ControlEvent { touchUpInside, valueChanged };

// A view that turns touches into events for its targets.
//
// An action is owned by the control, which its screen owns through its view: an action
// that captures the screen must hold it weakly (base::weakly), or the screen never goes.
//
//   button->addAction(ControlEvent::touchUpInside,
//                     base::weakly(this, [](ConsentViewController& self, Control&) {
//                       self.continueTapped();
//                     }));
class Control : public View {
 public:
  using Action = std::function<void(Control&)>;

  // A button to assistive technology (a check box sets its own role).
  Control();
  static std::shared_ptr<Control> make() { return std::make_shared<Control>(); }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);

  void addAction(ControlEvent event, Action action);
  // Calls every action registered for `event`, in the order they were added. The
  // backend calls it for touch-up-inside when a tap ends on the control.
  void sendActions(ControlEvent event);
  std::size_t actionCount(ControlEvent event) const;

  bool isAccessibilityDisabled() const override { return !enabled_; }

 private:
  struct Entry {
    ControlEvent event;
    Action action;
  };
  bool enabled_ = true;
  std::vector<Entry> actions_;
};

}  // namespace veranto::ui
