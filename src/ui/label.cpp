/*
 * Keeps a label's text and style, and measures the text through the installed Toolkit. Setters
 * store the value and notify; those that change the measured size also request layout. Measuring
 * goes from sizeThatFits(), which handles the insets, to textSize(), which resolves attributes
 * over the label's own values.
 */
#include "ui/label.h"

#include "ui/toolkit.h"

namespace veranto::ui {

Label::Label() {
  setLayoutRole(LayoutRole::label);
  setAccessibilityRole(AccessibilityRole::text);
  setUserInteractionEnabled(false);
  setContentHuggingPriority(kPriorityDefaultLow + 1, Axis::horizontal);
  setContentHuggingPriority(kPriorityDefaultLow + 1, Axis::vertical);
}

std::shared_ptr<Label> Label::make(std::string text) {
  auto label = std::make_shared<Label>();
  label->setText(std::move(text));
  return label;
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  // Without this the old attributes would still override the label's font and colour.
  attributedText_.reset();
  notify(ViewProperty::text);
  setNeedsLayout();
}

void Label::setAttributedText(AttributedText text) {
  // Copied before the move below, which may leave text.string empty.
  text_ = text.string;
  attributedText_ = std::move(text);
  notify(ViewProperty::text);
  setNeedsLayout();
}

void Label::setFont(Font font) {
  font_ = font;
  notify(ViewProperty::textStyle);
  setNeedsLayout();
}

void Label::setTextColor(base::Color color) {
  textColor_ = color;
  // Colour is not part of the measure request, so no new layout is needed.
  notify(ViewProperty::textStyle);
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  notify(ViewProperty::textStyle);
}

void Label::setNumberOfLines(int lines) {
  // Negative counts become 0, meaning no line limit.
  numberOfLines_ = lines < 0 ? 0 : lines;
  notify(ViewProperty::textStyle);
  setNeedsLayout();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  notify(ViewProperty::textStyle);
}

Font Label::effectiveFont() const {
  // While the attributed text carries a font, setFont() changes only the fallback.
  if (attributedText_ && attributedText_->attributes.font) return *attributedText_->attributes.font;
  return font_;
}

base::Color Label::effectiveTextColor() const {
  if (attributedText_ && attributedText_->attributes.color)
    return *attributedText_->attributes.color;
  return textColor_;
}

double Label::effectiveKern() const {
  if (attributedText_ && attributedText_->attributes.kern) return *attributedText_->attributes.kern;
  return 0;
}

double Label::effectiveLineSpacing() const {
  if (attributedText_ && attributedText_->attributes.lineSpacing) {
    return *attributedText_->attributes.lineSpacing;
  }
  return 0;
}

Size Label::textSize(double maxWidth) const {
  auto* toolkit = Toolkit::current();
  // With no toolkit installed or no text, the size is zero and nothing is measured.
  if (toolkit == nullptr || text_.empty()) return {0, 0};
  TextMeasureRequest request;
  request.text = text_;  // the request lives only as long as this call
  request.font = effectiveFont();
  request.kern = effectiveKern();
  request.lineSpacing = effectiveLineSpacing();
  request.numberOfLines = numberOfLines_;
  request.maxWidth = maxWidth;
  return toolkit->measureText(request);
}

Size Label::sizeThatFits(double maxWidth) const {
  EdgeInsets insets = textInsets();
  // The insets come off before measuring and go back on after: at maxWidth 100 with 8 left and
  // right, text is measured within 84, and a 60 wide result returns 76. A maxWidth of 0 or less is
  // passed on as 0, unbounded.
  double inner = maxWidth > 0 ? std::max(0.0, maxWidth - insets.left - insets.right) : 0;
  Size text = textSize(inner);
  return {text.width + insets.left + insets.right, text.height + insets.top + insets.bottom};
}

}  // namespace veranto::ui
