/*
 * Gives the app's components one shared set of compile-time colours, read straight from the type
 * with no object to create. CheckRow, for instance, takes its checked fill and its label colour
 * from here. Because the values are constants, an edit shows up only in code that has been rebuilt
 * against this header.
 */
#pragma once

#include "base/color.h"

namespace veranto::app {

// The app's palette: 24 fixed sRGB colours, all opaque, the same in light and dark
// appearance.
//
//   label->setTextColor(Brand::textPrimary);
struct Brand {
  using Color = base::Color;

  // Accent and hero gradient.
  static constexpr Color indigo = Color::fromHex(0x4F46E5);
  static constexpr Color indigoSoft = Color::fromHex(0xEEF2FF);
  static constexpr Color violet = Color::fromHex(0x7C3AED);
  static constexpr Color indigoMid = Color::fromHex(0x6366F1);

  // Text.
  static constexpr Color textPrimary = Color::fromHex(0x111827);
  static constexpr Color textHeading = Color::fromHex(0x0F172A);
  static constexpr Color textBody = Color::fromHex(0x4B5563);
  static constexpr Color textSecondary = Color::fromHex(0x64748B);
  static constexpr Color textMuted = Color::fromHex(0x9CA3AF);

  // Surfaces and lines.
  static constexpr Color background = Color::fromHex(0xF8FAFC);
  // Differs from the colour above by one step in red and one in blue (F8 to F9, FC to FB), so a
  // mix-up is hard to spot on screen.
  static constexpr Color backgroundWarm = Color::fromHex(0xF9FAFB);
  static constexpr Color hairline = Color::fromHex(0xE5E7EB);
  static constexpr Color rowSeparator = Color::fromHex(0xEEF2F7);
  static constexpr Color cardBorder = Color::fromHex(0xE6EAF0);

  // Status chips.
  static constexpr Color successBg = Color::fromHex(0xD1FAE5);
  static constexpr Color successText = Color::fromHex(0x059669);
  static constexpr Color dangerBg = Color::fromHex(0xFEE2E2);
  static constexpr Color dangerText = Color::fromHex(0xB91C1C);
  // Unlike the success and danger backgrounds, this one has no matching text entry in the palette.
  static constexpr Color chipNeutralBg = Color::fromHex(0xF1F5F9);

  // Notes and footer.
  static constexpr Color noteBg = Color::fromHex(0xEFF6FF);
  static constexpr Color noteTitle = Color::fromHex(0x1E3A8A);
  static constexpr Color noteText = Color::fromHex(0x1E40AF);
  static constexpr Color noteHint = Color::fromHex(0x3B82F6);
  static constexpr Color footerText = Color::fromHex(0xB6C0CF);
};

}  // namespace veranto::app
