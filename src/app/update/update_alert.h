#pragma once

#include <string>
#include <vector>

#include "base/url.h"

namespace veranto::app {

// The update alert as the checker decides it; the view layer turns it into a real alert.
//
//   Title:    "Update available"
//   Message:  "veranto 2.4 is available. You have version 2.3.1.\n\n..."
//   Buttons:  "Update now" (default style; opens `url`), then "Later" (cancel style)
//             unless the update is mandatory. Every button closes the alert.
struct UpdateAlertButton {
  enum class Style { defaultStyle, cancel };

  std::string title;
  Style style = Style::defaultStyle;

  bool operator==(const UpdateAlertButton&) const = default;
};

struct UpdateAlert {
  static constexpr const char* kTitle = "Update available";
  static constexpr const char* kUpdateNowTitle = "Update now";
  static constexpr const char* kLaterTitle = "Later";

  std::string title;
  std::string message;
  std::vector<UpdateAlertButton> buttons;  // in display order
  base::Url url;                           // what "Update now" opens
};

// The "Update now" action: opens the alert's URL with the system (no options, the
// outcome is not observed). Main thread.
void openUpdateURL(const UpdateAlert& alert);

}  // namespace veranto::app
