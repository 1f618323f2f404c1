#pragma once

#include <gtk/gtk.h>

namespace veranto::gtk {

// Turns the theme's dark variant on or off. Setting the property reloads the whole theme
// on the main thread (~10 ms), even to the value it has, so it is set only on a change.
// Header-only: the WebKit module uses it too.
inline void setDarkVariant(GtkSettings* settings, bool dark) {
  if (settings == nullptr) return;
  gboolean current = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
  if (static_cast<bool>(current) != dark)
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace veranto::gtk
