#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/toolkit.h"
#include "ui/view.h"

namespace veranto::sim {

// The simulation's stand-in for a text engine and a layout engine, deterministic so that
// tests can state sizes:
//
// - text: every character (code point) is half the font size wide plus its kerning; a
//   line is 1.2 times the font size high, lines are apart by the line spacing; a text
//   wider than the space wraps onto further lines (as many as the label allows), and a
//   line feed starts a new line.
// - layout: ui::FrameLayout, the layout model realised as frames (see ui/frame_layout.h).
class SimToolkit final : public ui::Toolkit {
 public:
  static constexpr double kCharacterWidthPerPoint = 0.5;
  static constexpr double kLineHeightPerPoint = 1.2;

  ui::Size measureText(const ui::TextMeasureRequest& request) const override;
  // Lays out the whole tree from its top view: a window's root fills the window; a view
  // outside any window keeps its frame, or takes its fitting size when it has none. A
  // tree whose last pass changed nothing, in a frame that is the same, and no view changed
  // since, is not laid out again: the pass would do exactly the same.
  void layoutIfNeeded(ui::View& view) override;
  void setNeedsLayout(ui::View&) override {}

  // Lays out `root` (and everything under it) in `frame` with the given safe area.
  void layout(ui::View& root, ui::Rect frame, ui::EdgeInsets safeArea) const;
  // The size `view` asks for when at most `maxWidth` wide (negative: unbounded).
  ui::Size fittingSize(ui::View& view, double maxWidth = -1) const;

 private:
  // Trees whose last pass changed nothing, while View::changeCount() is `settledAt_`.
  struct Settled {
    std::weak_ptr<ui::View> top;
    ui::Rect frame;
    ui::EdgeInsets safeArea;
  };
  std::uint64_t settledAt_ = 0;
  std::vector<Settled> settled_;
};

}  // namespace veranto::sim
