#include "app/components/chip_label.h"

namespace veranto::app {

ChipLabel::ChipLabel(std::string text) {
  setText(std::move(text));
  setFont(ui::Font::system(11.5, ui::FontWeight::semibold));
  setTextAlignment(ui::TextAlignment::center);
  setCornerRadius(10);
  setClipsToBounds(true);
  setContentHuggingPriority(ui::kPriorityRequired, ui::Axis::horizontal);
  setContentCompressionResistancePriority(ui::kPriorityRequired, ui::Axis::horizontal);
}

void ChipLabel::setInsets(ui::EdgeInsets insets) {
  insets_ = insets;
  notify(ui::ViewProperty::textStyle);
  setNeedsLayout();
}

void ChipLabel::layoutSubviews() {
  ui::Label::layoutSubviews();
  // Only on a change: a layout pass that changes nothing is the last one needed.
  if (const double radius = bounds().height() / 2; radius != cornerRadius())
    setCornerRadius(radius);
}

}  // namespace veranto::app
