#include "backends/gtk/screenshot.h"

namespace veranto::gtk {

GdkTexture* renderTexture(GtkWidget* widget) {
  if (widget == nullptr || !gtk_widget_get_realized(widget)) return nullptr;
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  if (width <= 0 || height <= 0) return nullptr;
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  if (renderer == nullptr) return nullptr;

  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  GdkTexture* texture = nullptr;
  if (node != nullptr) {
    graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return texture;
}

bool writePng(GtkWidget* widget, const std::string& path) {
  GdkTexture* texture = renderTexture(widget);
  if (texture == nullptr) return false;
  const bool saved = gdk_texture_save_to_png(texture, path.c_str());
  g_object_unref(texture);
  return saved;
}

}  // namespace veranto::gtk
