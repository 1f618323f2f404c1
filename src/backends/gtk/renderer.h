#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "ui/view.h"

namespace veranto::gtk {

// Turns a ui view tree into GTK widgets and keeps them in step with later changes.
class Renderer {
 public:
  // A new widget showing `view` and its subviews (a floating reference, for the caller to
  // put into a container). The widgets hold the views weakly.
  GtkWidget* render(const std::shared_ptr<ui::View>& view);
};

}  // namespace veranto::gtk
