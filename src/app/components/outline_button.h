#pragma once

#include <string>

#include "ui/button.h"

namespace veranto::app {

// The secondary button: indigo semibold title on white, with a 2-point indigo border,
// `height` points high.
class OutlineButton : public ui::Button {
 public:
  OutlineButton(std::string title, double height);
};

}  // namespace veranto::app
