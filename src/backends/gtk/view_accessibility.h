#pragma once

#include <gtk/gtk.h>

#include "ui/view.h"

namespace veranto::gtk {

// The GTK accessible role of a view's widget, from the view's accessibility role only. A
// label's widget is a plain container: the GtkLabel inside it is the text.
GtkAccessibleRole accessibleRoleFor(const ui::View& view);

// The widget's accessible label and state (checked, disabled, hidden) from its view. The
// parts of a button or check box are hidden: the control's label reads them.
void refreshAccessibility(GtkWidget* widget);

}  // namespace veranto::gtk
