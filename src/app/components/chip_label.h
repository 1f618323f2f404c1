#pragma once

#include <string>

#include "ui/label.h"

namespace veranto::app {

// A padded capsule label: the text inset by `insets` (5, 11, 5, 11 unless changed), as
// wide as text plus insets (never stretched or squeezed horizontally), its corner radius
// half its height after every layout. The owner sets its colours.
//
//   auto chip = std::make_shared<ChipLabel>("Optional");
//   chip->setTextColor(Brand::successText);
//   chip->setBackgroundColor(Brand::successBg);
class ChipLabel : public ui::Label {
 public:
  explicit ChipLabel(std::string text);

  ui::EdgeInsets insets() const { return insets_; }
  void setInsets(ui::EdgeInsets insets);

  // Where the text is drawn: the bounds less the insets.
  ui::EdgeInsets textInsets() const override { return insets_; }
  void layoutSubviews() override;

 private:
  ui::EdgeInsets insets_{5, 11, 5, 11};
};

}  // namespace veranto::app
