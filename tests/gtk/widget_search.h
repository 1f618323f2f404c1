#pragma once

// Finds widgets in a real GTK tree, for tests that press a prompt's buttons.
#include <gtk/gtk.h>

#include <string>

namespace veranto::gtktest {

// The first button under `root` (itself included) labelled `label`, or null.
inline GtkWidget* findButton(GtkWidget* root, const std::string& label) {
  if (GTK_IS_BUTTON(root)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(root));
    if (text && label == text) return root;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = findButton(child, label)) return found;
  }
  return nullptr;
}

}  // namespace veranto::gtktest
