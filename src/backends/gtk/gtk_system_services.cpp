#include "backends/gtk/gtk_system_services.h"

#include <gtk/gtk.h>

namespace veranto::gtk {

void GtkSystemServices::openURL(const base::Url& url) {
  if (url.string() == kSettingsURL || url.scheme() == "app-settings") {
    if (openSettingsPage) openSettingsPage();
    return;
  }
  if (urlOpener) {
    urlOpener(url.string());
    return;
  }
  // The desktop's handler for the scheme, started by GIO (no shell); the outcome is not
  // reported.
  g_app_info_launch_default_for_uri_async(url.string().c_str(), nullptr, nullptr, nullptr, nullptr);
}

void GtkSystemServices::playLightImpactHaptic() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

}  // namespace veranto::gtk
