#pragma once

#include <gtk/gtk.h>

#include <string>

#include "base/color.h"

namespace veranto::gtk {

// CSS text of a colour: "rgba(79,70,229,1)".
std::string cssColor(base::Color color);

// Gives `widget` its own style sheet (replacing the one given before): `declarations`
// apply to the widget's own node only, never to its children.
void setWidgetCss(GtkWidget* widget, const std::string& declarations);

}  // namespace veranto::gtk
