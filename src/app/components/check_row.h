#pragma once

#include <memory>
#include <string>

#include "ui/control.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/stack_view.h"

namespace veranto::app {

// A tappable checkbox with a text. Each tap flips isChecked() and then sends one
// value-changed event; a tap anywhere on it (box or text) reaches the row.
//
//   auto row = std::make_shared<CheckRow>("I have read and accept the Terms of Service");
//   row->addAction(ui::ControlEvent::valueChanged, ...);
class CheckRow : public ui::Control {
 public:
  explicit CheckRow(std::string text);

  bool isChecked() const { return checked_; }

  // The literal grey of an unchecked box's border.
  static constexpr base::Color kUncheckedBorder = base::Color::fromHex(0xD1D5DB);

 private:
  void toggle();
  void update();

  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::ImageView> tick_;
  std::shared_ptr<ui::Label> label_;
  bool checked_ = false;
};

}  // namespace veranto::app
