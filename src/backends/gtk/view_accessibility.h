#pragma once

#include <gtk/gtk.h>

#include "ui/view.h"

namespace veranto::gtk {

// The GTK accessible role of a view's widget, from the view's accessibility role only. A
// label's widget is a plain container: the GtkLabel inside it is the text.
GtkAccessibleRole accessibleRoleFor(const ui::View& view);

// GTK names some accessibles of its own that have no label after their class
// ("GtkOverlay", "GtkStackPage"): a plain container gets an empty label instead.
void markUnnamedContainer(GtkAccessible* accessible);

// The widget's accessible label and state (checked, disabled, hidden) from its view. The
// parts of a button or check box are hidden: the control's label reads them.
void refreshAccessibility(GtkWidget* widget);

}  // namespace veranto::gtk
