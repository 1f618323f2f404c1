#pragma once

#include <string>

#include "ui/control.h"
#include "ui/text.h"

namespace veranto::ui {

enum class ButtonType { system, custom };

enum class ContentHorizontalAlignment { center, leading, trailing, fill };

// A control with a title. Title, colour and font are those of the normal state; the
// other states use the toolkit's defaults (a system button dims while highlighted or
// disabled, a custom one does not).
//
//   auto link = Button::make(ButtonType::system);
//   link->setTitle("Read full Terms of Service \u2192");
//   link->setTitleColor(Brand::indigo);
//   link->setTitleFont(Font::system(14, FontWeight::medium));
//   link->setContentHorizontalAlignment(ContentHorizontalAlignment::leading);
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::custom);
  static std::shared_ptr<Button> make(ButtonType type = ButtonType::system);

  ButtonType buttonType() const { return type_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  base::Color titleColor() const { return titleColor_; }
  void setTitleColor(base::Color color);
  Font titleFont() const { return titleFont_; }
  void setTitleFont(Font font);
  ContentHorizontalAlignment contentHorizontalAlignment() const { return alignment_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);

  // The title's measured size plus the button's padding.
  Size intrinsicContentSize() const override;

 protected:
  // The title, or else the labels of the parts inside.
  std::string shownAccessibilityLabel() const override;

 private:
  ButtonType type_;
  std::string title_;
  base::Color titleColor_;
  Font titleFont_ = Font::system(15);
  ContentHorizontalAlignment alignment_ = ContentHorizontalAlignment::center;
};

}  // namespace veranto::ui
