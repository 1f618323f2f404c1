#pragma once

// The app's window chrome for a baseline: a GtkHeaderBar with the window's title, its
// window buttons and a menu button with the "open-menu-symbolic" icon and a popover, as the
// desktop app's window has. Without a window manager (the bench's Xvfb) a bare window has no
// title bar at all, so `--header-bar` gives a baseline that draws what the app draws above
// its content.
#include <gtk/gtk.h>

namespace bench {

inline void installHeaderBar(GtkWindow* window) {
  GtkWidget* bar = gtk_header_bar_new();
  GtkWidget* button = gtk_button_new_from_icon_name("open-menu-symbolic");
  gtk_widget_set_tooltip_text(button, "Main Menu");
  GMenu* menu = g_menu_new();
  g_menu_append(menu, "About", "app.about");
  g_menu_append(menu, "Quit", "app.quit");
  GtkWidget* popover = gtk_popover_menu_new_from_model(G_MENU_MODEL(menu));
  g_object_unref(menu);
  gtk_widget_set_parent(popover, button);
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(gtk_popover_popup), popover);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  gtk_window_set_titlebar(window, bar);
  // As the app's window, the content keeps its size and the window grows by the bar.
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  int barHeight = 0;
  gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, width, nullptr, &barHeight, nullptr, nullptr);
  gtk_window_set_default_size(window, width, height + barHeight);
}

}  // namespace bench
