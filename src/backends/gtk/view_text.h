#pragma once

#include <gtk/gtk.h>

#include "ui/label.h"

namespace veranto::gtk {

struct ViewWidgetState;

// A label view's text is a GtkLabel inside its widget (the widget draws the view's style
// around it): assistive technology reads it through GTK's own text support. It gets the
// label's font, weight, letter spacing, line spacing, colour, alignment and line count as
// Pango attributes, and is laid out exactly where the view layer measured the text.
void addTextChild(GtkWidget* widget, ViewWidgetState& state);
// Sets the GtkLabel up for the label's text and style (when they change, never while
// allocating: the GtkLabel's setters ask for a new layout).
void setUpText(GtkWidget* widget, ViewWidgetState& state, const ui::Label& label);
// Allocates the GtkLabel inside the label's insets at the widget's size.
void placeText(GtkWidget* widget, ViewWidgetState& state, const ui::Label& label, int width,
               int height);

}  // namespace veranto::gtk
