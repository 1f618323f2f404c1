/*
 * Records widgets as render nodes and has the window's own renderer draw them into a texture,
 * which can then be saved as a PNG. The plain path goes through one function that makes the
 * texture and one that saves it. The popup path falls back to the plain one when no popup is
 * mapped; otherwise it records window and popup into one snapshot, because a popup has a surface
 * of its own and is not part of the window's picture. Failures come back as null or false.
 */
#include "backends/gtk/screenshot.h"

namespace veranto::gtk {

GdkTexture* renderTexture(GtkWidget* widget) {
  // The renderer belongs to the realized native widget, so an unrealized widget has nothing to
  // draw with.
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
  // Consumes the snapshot, so it needs no unref, and gives null when nothing was drawn.
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  GdkTexture* texture = nullptr;
  if (node != nullptr) {
    // Fixes the picture at the widget's allocated size; without these bounds the size would follow
    // whatever the node covers, shadows included.
    graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return texture;
}

bool writePngWithPopup(GtkWidget* window, GtkWidget* popup, const std::string& path) {
  if (popup == nullptr || !gtk_widget_get_mapped(popup)) return writePng(window, path);
  if (window == nullptr || !gtk_widget_get_realized(window)) return false;
  const int width = gtk_widget_get_width(window);
  const int height = gtk_widget_get_height(window);
  const int popupWidth = gtk_widget_get_width(popup);
  const int popupHeight = gtk_widget_get_height(popup);
  GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(window));
  GdkSurface* popupSurface = gtk_native_get_surface(GTK_NATIVE(popup));
  if (width <= 0 || height <= 0 || renderer == nullptr || !GDK_IS_POPUP(popupSurface)) return false;
  // The popup's surface sits at its position in the window's surface; each widget is
  // offset inside its own surface (shadows, the popover's arrow).
  double windowX = 0;
  double windowY = 0;
  double popupX = 0;
  double popupY = 0;
  gtk_native_get_surface_transform(gtk_widget_get_native(window), &windowX, &windowY);
  gtk_native_get_surface_transform(GTK_NATIVE(popup), &popupX, &popupY);
  // Surface position plus the popup's offset in its surface, less the window's offset in its own,
  // since the picture starts at the window widget's corner. A popup surface at 100 with offset 10,
  // over a window with offset 20, is drawn at x = 90.
  const float x =
      static_cast<float>(gdk_popup_get_position_x(GDK_POPUP(popupSurface)) + popupX - windowX);
  const float y =
      static_cast<float>(gdk_popup_get_position_y(GDK_POPUP(popupSurface)) + popupY - windowY);

  GtkSnapshot* snapshot = gtk_snapshot_new();
  GdkPaintable* windowPicture = gtk_widget_paintable_new(window);
  gdk_paintable_snapshot(windowPicture, GDK_SNAPSHOT(snapshot), width, height);
  GdkPaintable* popupPicture = gtk_widget_paintable_new(popup);
  // Save and restore confine the shift to the popup. The window is recorded first so that the
  // popup covers it.
  gtk_snapshot_save(snapshot);
  graphene_point_t offset = GRAPHENE_POINT_INIT(x, y);
  gtk_snapshot_translate(snapshot, &offset);
  gdk_paintable_snapshot(popupPicture, GDK_SNAPSHOT(snapshot), popupWidth, popupHeight);
  gtk_snapshot_restore(snapshot);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  bool saved = false;
  if (node != nullptr) {
    // The picture keeps the window's size, so what hangs outside is cut off: of a 200 wide popup
    // at x = 300 over a 400 wide window, the left 100 show.
    graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    saved = texture != nullptr && gdk_texture_save_to_png(texture, path.c_str());
    if (texture != nullptr) g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(popupPicture);
  g_object_unref(windowPicture);
  return saved;
}

bool writePng(GtkWidget* widget, const std::string& path) {
  GdkTexture* texture = renderTexture(widget);
  if (texture == nullptr) return false;
  const bool saved = gdk_texture_save_to_png(texture, path.c_str());
  g_object_unref(texture);
  return saved;
}

}  // namespace veranto::gtk
