#pragma once

// Finds widgets in a GTK tree by what they show: the automation presses a prompt's buttons
// this way, and so do the tests.
#include <gtk/gtk.h>

#include <string_view>

namespace veranto::gtk {

// The first button under `root` (itself included) labelled `label`, or null.
inline GtkWidget* findButton(GtkWidget* root, std::string_view label) {
  if (GTK_IS_BUTTON(root)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(root));
    if (text != nullptr && label == text) return root;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = findButton(child, label)) return found;
  }
  return nullptr;
}

}  // namespace veranto::gtk
