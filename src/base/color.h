#pragma once

#include <cstdint>

namespace veranto::base {

// An sRGB colour, each component in 0...1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // 0xRRGGBB, alpha 1.
  static constexpr Color fromHex(std::uint32_t rgb, double alpha = 1.0) {
    return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                 alpha};
  }
  static constexpr Color white(double alpha = 1.0) { return Color{1, 1, 1, alpha}; }
  static constexpr Color black(double alpha = 1.0) { return Color{0, 0, 0, alpha}; }
  static constexpr Color clear() { return Color{0, 0, 0, 0}; }

  constexpr Color withAlpha(double a) const { return Color{red, green, blue, a}; }
  // 0xRRGGBB of the colour, each component rounded to the nearest byte.
  constexpr std::uint32_t rgbHex() const {
    return (byte(red) << 16) | (byte(green) << 8) | byte(blue);
  }

  // A component as the nearest of 0...255, halves rounding up. Outside 0...1 it is the
  // nearest end (not wrapped round), and NaN is 0: converting either to an integer as it
  // stands is undefined.
  static constexpr std::uint32_t byte(double component) {
    if (!(component > 0)) return 0;
    if (component >= 1) return 255;
    const double scaled = component * 255.0;
    const auto whole = static_cast<std::uint32_t>(scaled);
    return scaled - whole >= 0.5 ? whole + 1 : whole;
  }

  constexpr bool operator==(const Color&) const = default;
};

}  // namespace veranto::base
