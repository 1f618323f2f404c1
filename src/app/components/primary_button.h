#pragma once

#include <memory>
#include <string>

#include "ui/button.h"
#include "ui/gradient_view.h"

namespace veranto::app {

// The filled call-to-action: white semibold title on a uniform indigo fill, rounded by
// `corner`, `height` points high (width and position are the owner's). A disabled button
// is drawn at half opacity.
//
//   auto button = std::make_shared<PrimaryButton>("Continue", 56, 16, 16);
//   button->addAction(ui::ControlEvent::touchUpInside, ...);
//   button->setEnabled(false);   // alpha 0.5
class PrimaryButton : public ui::Button {
 public:
  PrimaryButton(std::string title, double height, double fontSize, double corner);

  void setEnabled(bool enabled) override;
  // The fill covers the button's bounds at every layout.
  void layoutSubviews() override;

  // The fill, beneath the title.
  const std::shared_ptr<ui::GradientView>& gradient() const { return gradient_; }
  double corner() const { return corner_; }

 private:
  std::shared_ptr<ui::GradientView> gradient_;
  double corner_;
};

}  // namespace veranto::app
