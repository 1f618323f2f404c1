/*
 * Stores a button's title, colour, font and alignment and announces each change as a title change.
 * The title and font can alter the measured size, so their setters also ask for layout; colour and
 * alignment do not. The size is measured on demand by the current toolkit.
 */
#include "ui/button.h"

#include "ui/toolkit.h"

namespace veranto::ui {
namespace {
// The system tint (a system button's default title colour) and the default padding.
constexpr base::Color kSystemBlue = base::Color::fromHex(0x007AFF);
// Added once to the text height, not per side; the width gets none.
constexpr double kVerticalPadding = 12;
}  // namespace

Button::Button(ButtonType type)
    : type_(type), titleColor_(type == ButtonType::system ? kSystemBlue : base::Color::white()) {}

std::shared_ptr<Button> Button::make(ButtonType type) {
  return std::make_shared<Button>(type);
}

std::string Button::shownAccessibilityLabel() const {
  return title_.empty() ? Control::shownAccessibilityLabel() : title_;
}

void Button::setTitle(std::string title) {
  title_ = std::move(title);
  notify(ViewProperty::title);
  setNeedsLayout();
}

void Button::setTitleColor(base::Color color) {
  titleColor_ = color;
  notify(ViewProperty::title);
}

void Button::setTitleFont(Font font) {
  titleFont_ = font;
  notify(ViewProperty::title);
  setNeedsLayout();
}

void Button::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  alignment_ = alignment;
  notify(ViewProperty::title);
}

Size Button::intrinsicContentSize() const {
  auto* toolkit = Toolkit::current();
  // Without a toolkit nothing can be measured. The layout engine takes two negative values as no
  // intrinsic size and sizes the button from its subviews.
  if (toolkit == nullptr) return {-1, -1};
  TextMeasureRequest request;
  request.text = title_;
  request.font = titleFont_;
  Size text = toolkit->measureText(request);
  return {text.width, text.height + kVerticalPadding};
}

}  // namespace veranto::ui
