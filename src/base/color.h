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
  // 0xRRGGBB of the colour, rounding each component to the nearest byte.
  constexpr std::uint32_t rgbHex() const {
    auto byte = [](double c) { return static_cast<std::uint32_t>(c * 255.0 + 0.5) & 0xFF; };
    return (byte(red) << 16) | (byte(green) << 8) | byte(blue);
  }

  constexpr bool operator==(const Color&) const = default;
};

}  // namespace veranto::base
