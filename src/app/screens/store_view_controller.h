#pragma once

#include "ui/view_controller.h"

namespace veranto::app {

// Placeholder until the store screen is built.
class StoreViewController : public ui::ViewController {};

}  // namespace veranto::app
