#pragma once

#include "ui/view_controller.h"

namespace veranto::app {

// Placeholder until the offline screen is built.
class OfflineViewController : public ui::ViewController {};

}  // namespace veranto::app
