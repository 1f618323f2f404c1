#pragma once

#include <optional>
#include <string>

#include "ui/text.h"
#include "ui/view.h"

namespace veranto::ui {

// A read-only text. Plain text takes the label's font and colour; attributed text
// carries its own (attributes it leaves out fall back to the label's).
//
//   auto title = Label::make("You're offline");
//   title->setFont(Font::system(23, FontWeight::medium));
//   title->setTextColor(base::Color::white());
//   title->setTextAlignment(TextAlignment::center);
//   title->setNumberOfLines(0);
//   credit->setAttributedText({"Powered by", {.font = Font::system(12, FontWeight::medium),
//                                             .color = Brand::textMuted, .kern = 1.2}});
class Label : public View {
 public:
  Label();
  static std::shared_ptr<Label> make(std::string text = {});

  const std::string& text() const { return text_; }
  // Replaces any attributed text.
  void setText(std::string text);
  const std::optional<AttributedText>& attributedText() const { return attributedText_; }
  // Also sets text() to the attributed text's string.
  void setAttributedText(AttributedText text);

  Font font() const { return font_; }
  void setFont(Font font);
  base::Color textColor() const { return textColor_; }
  void setTextColor(base::Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many lines as the text needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);

  // What is drawn, attributes resolved.
  Font effectiveFont() const;
  base::Color effectiveTextColor() const;
  double effectiveKern() const;
  double effectiveLineSpacing() const;

  // The measured size of the text, at most `maxWidth` wide (0: unbounded).
  Size textSize(double maxWidth = 0) const;
  // Where the text is drawn inside the bounds (a chip insets it).
  virtual EdgeInsets textInsets() const { return {}; }
  // The text's size plus textInsets().
  virtual Size sizeThatFits(double maxWidth) const;
  Size intrinsicContentSize() const override { return sizeThatFits(0); }

 protected:
  std::string shownAccessibilityLabel() const override { return text_; }

 private:
  std::string text_;
  std::optional<AttributedText> attributedText_;
  Font font_ = Font::system(17);
  base::Color textColor_ = base::Color::black();
  TextAlignment alignment_ = TextAlignment::natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::truncateTail;
};

}  // namespace veranto::ui
