#pragma once

#include <optional>
#include <string>

#include "base/color.h"

namespace veranto::ui {

enum class FontWeight { regular, medium, semibold };

// The system font at a point size and weight.
struct Font {
  double size = 17;
  FontWeight weight = FontWeight::regular;

  static constexpr Font system(double size, FontWeight weight = FontWeight::regular) {
    return Font{size, weight};
  }
  constexpr bool operator==(const Font&) const = default;
};

enum class TextAlignment { natural, left, center, right };

enum class LineBreakMode { wordWrap, truncateTail };

// Attributes that apply to a whole text.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<base::Color> color;
  std::optional<double> kern;         // extra space between characters, in points
  std::optional<double> lineSpacing;  // extra space between lines, in points
  bool operator==(const TextAttributes&) const = default;
};

// A text with its attributes (every screen sets its attributes on the whole text).
struct AttributedText {
  std::string string;
  TextAttributes attributes;
  bool operator==(const AttributedText&) const = default;
};

}  // namespace veranto::ui
