#pragma once

#include <string>

#include "ui/view.h"

namespace veranto::app {

// A short message in a dark bubble near the bottom of a screen: it fades in over 0.2 s,
// stays 3.0 s, fades out over 0.3 s and is removed 3.5 s after the call. Each call makes
// its own bubble; nothing is kept between calls.
//
//   Toast::show("Still no internet connection. ...", *view());
struct Toast {
  static constexpr double kFadeInDuration = 0.2;
  static constexpr double kHoldDuration = 3.0;
  static constexpr double kFadeOutDuration = 0.3;

  // Adds the bubble on top of `view`'s subviews and returns at once. Main thread.
  static void show(const std::string& text, ui::View& view);
};

}  // namespace veranto::app
