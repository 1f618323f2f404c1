#pragma once

#include <gtk/gtk.h>

#include <string>

#include "ui/image_view.h"

namespace veranto::gtk {

// The pictures behind ui::Image names: the app's own assets (its SVG files, src/app/assets,
// copied into the data folder's assets/) and the phone's system symbols, each mapped to
// the closest symbolic icon of the icon theme.

// The symbolic icon names tried for a system symbol, best first (empty when unmapped).
const std::vector<std::string>& iconNamesForSymbol(const std::string& symbol);
// A glyph drawn in the tint colour when the icon theme has none of those icons.
std::string fallbackGlyphForSymbol(const std::string& symbol);

// The asset's file, or empty when it is not shipped.
std::string assetPath(const std::string& name);

// The asset pre-rendered at exactly `width` x `height` pixels (NAME@WxH.png beside the SVG,
// made at build time at the artwork's own size and twice that by the same SVG loader, so
// with the same pixels), or empty when there is none for that size.
std::string prerenderedAssetPath(const std::string& name, int width, int height);

// A texture of the asset at `width` x `height` pixels (its aspect ratio kept), cached;
// null when missing. From the pre-rendered PNG when there is one for that size (decoding it
// needs neither gdk-pixbuf's SVG loader nor librsvg), else from the SVG. The cache keeps
// the reference.
GdkTexture* assetTexture(const std::string& name, int width, int height);

// The icon of the theme for a symbol at `size` pixels, or null (unref when done).
GtkIconPaintable* symbolIcon(GtkWidget* widget, const std::string& symbol, int size);

}  // namespace veranto::gtk
