#pragma once

#include <gtk/gtk.h>

namespace veranto::gtk {

struct ViewWidgetState;

// Sets the widget's opacity to its view's alpha, fading over `duration` seconds (eased in
// and out, on the frame clock) when `animate` and the widget is shown.
void applyOpacity(GtkWidget* widget, ViewWidgetState& state, double target, bool animate,
                  double duration);
// Stops a fade that is running.
void stopOpacityAnimation(GtkWidget* widget, ViewWidgetState& state);

}  // namespace veranto::gtk
