/*
 * Plain value types for positions, sizes and insets, plus the axis and priority values that views
 * use in layout. Nothing here checks its numbers, so a negative width or height is kept as given.
 */
#pragma once

#include <algorithm>

namespace veranto::ui {

// Points, sizes and rectangles in points; y grows downwards, (0, 0) is the top-left corner.
struct Point {
  double x = 0;
  double y = 0;
  constexpr bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  // Compares doubles exactly, so sizes that differ only by rounding are unequal.
  constexpr bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(double x, double y, double width, double height)
      : origin{x, y}, size{width, height} {}
  constexpr double x() const { return origin.x; }
  constexpr double y() const { return origin.y; }
  constexpr double width() const { return size.width; }
  constexpr double height() const { return size.height; }
  constexpr double minX() const { return origin.x; }
  constexpr double minY() const { return origin.y; }
  // Edges and centres are computed from origin and size on each call: Rect(10, 20, 100, 40) has
  // maxX 110, maxY 60, midX 60 and midY 40.
  constexpr double maxX() const { return origin.x + size.width; }
  constexpr double maxY() const { return origin.y + size.height; }
  constexpr double midX() const { return origin.x + size.width / 2; }
  constexpr double midY() const { return origin.y + size.height / 2; }
  constexpr bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  constexpr bool operator==(const EdgeInsets&) const = default;
};

enum class Axis { horizontal, vertical };

// Layout priorities, as the phone's toolkit numbers them.
inline constexpr float kPriorityRequired = 1000;
inline constexpr float kPriorityDefaultHigh = 750;
// Labels and image views hug at one above this, 251.
inline constexpr float kPriorityDefaultLow = 250;

}  // namespace veranto::ui
