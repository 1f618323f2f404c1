/*
 * Turns an image name into something GTK can draw, along two separate paths. System symbols go
 * through a fixed table to an icon of the current theme, or to a glyph for the caller to draw.
 * Assets go through a checked file name to a texture, which then stays in a static cache used
 * without a lock.
 */
#include "backends/gtk/images.h"

#include <map>
#include <tuple>
#include <vector>

#include "backends/gtk/desktop_platform.h"

namespace veranto::gtk {
namespace {
struct SymbolEntry {
  std::vector<std::string> icons;
  std::string glyph;
};

const std::map<std::string, SymbolEntry>& symbols() {
  static const std::map<std::string, SymbolEntry> table = {
      {"checkmark", {{"object-select-symbolic", "emblem-ok-symbolic"}, "\u2713"}},
      {"wifi.slash",
       {{"network-wireless-offline-symbolic", "network-wireless-disabled-symbolic",
         "network-offline-symbolic"},
        "\u2298"}},
      {"camera.fill", {{"camera-photo-symbolic", "camera-web-symbolic"}, "\u25C9"}},
      {"bell.fill",
       {{"preferences-system-notifications-symbolic", "notification-symbolic", "alarm-symbolic"},
        "\u266A"}},
      {"mappin.and.ellipse",
       {{"find-location-symbolic", "location-services-active-symbolic", "mark-location-symbolic"},
        "\u25CE"}},
  };
  return table;
}
}  // namespace

const std::vector<std::string>& iconNamesForSymbol(const std::string& symbol) {
  static const std::vector<std::string> none;
  auto it = symbols().find(symbol);
  return it == symbols().end() ? none : it->second.icons;
}

std::string fallbackGlyphForSymbol(const std::string& symbol) {
  auto it = symbols().find(symbol);
  return it == symbols().end() ? "\u25CF" : it->second.glyph;
}

std::string assetPath(const std::string& name) {
  // A slash or a leading dot is refused, so the name cannot lead out of the assets folder.
  if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return {};
  const std::string path = dataDirectory() + "/assets/" + name + ".svg";
  return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) ? path : std::string();
}

std::string prerenderedAssetPath(const std::string& name, int width, int height) {
  if (assetPath(name).empty()) return {};
  const std::string path = dataDirectory() + "/assets/" + name + "@" + std::to_string(width) + "x" +
                           std::to_string(height) + ".png";
  return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) ? path : std::string();
}

GdkTexture* assetTexture(const std::string& name, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  using Key = std::tuple<std::string, int, int>;
  static std::map<Key, GdkTexture*> cache;
  Key key{name, width, height};
  // A cached null is an answer too: a missing asset is not looked for on disk again until the
  // cache is emptied.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  GdkTexture* texture = nullptr;
  if (const std::string png = prerenderedAssetPath(name, width, height); !png.empty()) {
    texture = gdk_texture_new_from_filename(png.c_str(), nullptr);
  }
  const std::string path = assetPath(name);
  // Also reached when the PNG exists but fails to load. Square artwork asked for at 100 by 50
  // comes out 50 by 50.
  if (texture == nullptr && !path.empty()) {
    // Rendered from the SVG at the size it is shown at, so it stays sharp.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_file_at_scale(path.c_str(), width, height, TRUE, nullptr);
    if (pixbuf != nullptr) {
      texture = gdk_texture_new_for_pixbuf(pixbuf);
      g_object_unref(pixbuf);
    }
  }
  // A 65th entry still goes in; the next new key empties the cache first. Textures handed out
  // earlier lose the cache's reference then, so a caller that keeps one needs its own.
  if (cache.size() > 64) {
    for (auto& [k, t] : cache)
      if (t) g_object_unref(t);
    cache.clear();
  }
  cache[key] = texture;
  return texture;
}

GtkIconPaintable* symbolIcon(GtkWidget* widget, const std::string& symbol, int size) {
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(widget));
  for (const auto& name : iconNamesForSymbol(symbol)) {
    // Asked first because looking up an unknown name gives a missing-image icon, not null, which
    // would hide the later names and the glyph.
    if (!gtk_icon_theme_has_icon(theme, name.c_str())) continue;
    return gtk_icon_theme_lookup_icon(theme, name.c_str(), nullptr, size,
                                      gtk_widget_get_scale_factor(widget), GTK_TEXT_DIR_NONE,
                                      static_cast<GtkIconLookupFlags>(0));
  }
  return nullptr;
}

}  // namespace veranto::gtk
