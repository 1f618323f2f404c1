#pragma once

#include "ui/geometry.h"
#include "ui/view.h"

namespace veranto::ui {

// A realisation of the layout model (ui/layout.h) as frames, for any backend that places
// views itself; text is measured through the installed Toolkit. It honours pins to the
// superview, its safe area and siblings, fixed and minimum sizes, centring, stack
// arrangement (spacing, custom gaps, alignment, fill-equally, hidden views skipped,
// the least hugging view stretched and the least resistant one squeezed) and scroll
// content (as wide as the scroll view, as tall as its content). A view without pins or
// size keeps its frame. After placing a view's subviews it calls its layoutSubviews().
struct FrameLayout {
  // Lays out `root` and everything under it in `frame` with the given safe area.
  static void layout(View& root, Rect frame, EdgeInsets safeArea);
  // The size `view` asks for at most `maxWidth` wide (negative: unbounded); its height
  // is the one it has at exactly that width.
  static Size fittingSize(View& view, double maxWidth = -1);
};

}  // namespace veranto::ui
