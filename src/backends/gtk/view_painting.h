#pragma once

#include <gtk/gtk.h>

namespace veranto::gtk {

// Draws a view widget: its view's shadow, background or gradient, per-corner radius,
// clipping, border, an image's picture, a button's title above its subviews, and the
// focus ring of a control with keyboard focus; the child widgets in between.
void snapshotView(GtkWidget* widget, GtkSnapshot* snapshot);

}  // namespace veranto::gtk
