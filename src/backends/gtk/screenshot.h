#pragma once

#include <gtk/gtk.h>

#include <string>

namespace veranto::gtk {

// Writes a PNG of what `widget` (usually a window) shows now, at its allocated size,
// rendered by the widget's own renderer. False when it has no size yet or the file
// cannot be written.
//
//   writePng(GTK_WIDGET(window), "build/dev/screenshots/splash.png");
bool writePng(GtkWidget* widget, const std::string& path);

// The window's picture with `popup` (a popover of it that is shown: a menu) drawn over it
// where it is on screen; just the window's when the popup is null or hidden.
bool writePngWithPopup(GtkWidget* window, GtkWidget* popup, const std::string& path);

// The same picture as a texture (null when the widget has no size yet); unref when done.
GdkTexture* renderTexture(GtkWidget* widget);

}  // namespace veranto::gtk
