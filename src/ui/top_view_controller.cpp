/*
 * Descends one controller per turn, for example from a tab bar to its navigation controller to the
 * top screen. A presented controller wins over a container's own content.
 */
#include "ui/top_view_controller.h"

#include "ui/navigation_controller.h"
#include "ui/tab_bar_controller.h"

namespace veranto::ui {

std::shared_ptr<ViewController> topViewController(std::shared_ptr<ViewController> from) {
  // A chain that leads back to a controller already seen ends there.
  for (int depth = 0; from && depth < 64; ++depth) {
    if (auto presented = from->presentedViewController()) {
      from = presented;
    } else if (auto* nav = dynamic_cast<NavigationController*>(from.get());
               nav != nullptr && nav->visibleViewController()) {
      from = nav->visibleViewController();
    } else if (auto* tabs = dynamic_cast<TabBarController*>(from.get());
               tabs != nullptr && tabs->selectedViewController()) {
      from = tabs->selectedViewController();
    } else {
      return from;
    }
  }
  // Reached with a null `from`, or after 64 steps with the controller arrived at by then.
  return from;
}

}  // namespace veranto::ui
