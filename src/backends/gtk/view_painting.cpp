#include "backends/gtk/view_painting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/gtk/images.h"
#include "backends/gtk/text_layout.h"
#include "backends/gtk/view_widget_state.h"
#include "ui/button.h"
#include "ui/gradient_view.h"
#include "ui/image_view.h"
#include "ui/window.h"

namespace veranto::gtk {
namespace {

GdkRGBA gdk(base::Color color, double alphaFactor = 1.0) {
  Rgba c = rgba(color, alphaFactor);
  return GdkRGBA{c.red, c.green, c.blue, c.alpha};
}

GskRoundedRect roundedBounds(const ui::View& view, float width, float height) {
  GskRoundedRect rect;
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
  const float r = static_cast<float>(
      std::clamp(view.cornerRadius(), 0.0, std::min<double>(width, height) / 2.0));
  auto corner = [&](unsigned mask) {
    const float v = (view.maskedCorners() & mask) ? r : 0.0f;
    return graphene_size_t{v, v};
  };
  graphene_size_t tl = corner(ui::kCornerTopLeft), tr = corner(ui::kCornerTopRight),
                  br = corner(ui::kCornerBottomRight), bl = corner(ui::kCornerBottomLeft);
  gsk_rounded_rect_init(&rect, &bounds, &tl, &tr, &br, &bl);
  return rect;
}

bool hasRadius(const ui::View& view) {
  return view.cornerRadius() > 0 && view.maskedCorners() != 0;
}

// Draws a text layout inside `area`, vertically centred as a label centres its text.
void drawText(GtkSnapshot* snapshot, PangoLayout* layout, int maxLines, const graphene_rect_t& area,
              const GdkRGBA& color) {
  double w = 0, h = 0;
  textLayoutSize(layout, maxLines, &w, &h);
  const float y = area.origin.y + std::max(0.0f, (area.size.height - static_cast<float>(h)) / 2);
  gtk_snapshot_save(snapshot);
  graphene_point_t at = GRAPHENE_POINT_INIT(area.origin.x, std::round(y));
  gtk_snapshot_translate(snapshot, &at);
  gtk_snapshot_append_layout(snapshot, layout, &color);
  gtk_snapshot_restore(snapshot);
}

// The layout of a title for a button `width` wide, kept in `state`. A text that fits on its
// own lines is laid out unbounded and placed by its alignment, so the rounding of a width
// that was measured for exactly this text never wraps or cuts it; a longer one wraps at
// the width (and ends in an ellipsis where the line count cuts it).
void fitTitle(GtkWidget* widget, ViewWidgetState& state, TextSpec spec, double width) {
  if (state.title != nullptr && state.titleWidth == width) return;
  state.dropTitle();
  PangoContext* context = gtk_widget_get_pango_context(widget);
  spec.maxWidth = 0;
  PangoLayout* layout = makeTextLayout(context, spec);
  double w = 0, h = 0;
  textLayoutSize(layout, 0, &w, &h);
  const int lines = pango_layout_get_line_count(layout);
  if (w <= width + 1 && (spec.numberOfLines == 0 || lines <= spec.numberOfLines)) {
    switch (spec.alignment) {
      case ui::TextAlignment::center:
        state.titleOffset = (width - w) / 2;
        break;
      case ui::TextAlignment::right:
        state.titleOffset = width - w;
        break;
      default:
        state.titleOffset = 0;
    }
  } else {
    g_object_unref(layout);
    spec.maxWidth = width;
    layout = makeTextLayout(context, spec);
    state.titleOffset = 0;
  }
  state.title = layout;
  state.titleWidth = width;
}

void drawTitle(GtkWidget* widget, ViewWidgetState& state, const ui::Button& button, float width,
               float height, GtkSnapshot* snapshot) {
  if (button.title().empty()) return;
  TextSpec spec;
  spec.text = button.title();
  spec.font = button.titleFont();
  spec.numberOfLines = 1;
  spec.lineBreakMode = ui::LineBreakMode::truncateTail;
  switch (button.contentHorizontalAlignment()) {
    case ui::ContentHorizontalAlignment::leading:
      spec.alignment = ui::TextAlignment::left;
      break;
    case ui::ContentHorizontalAlignment::trailing:
      spec.alignment = ui::TextAlignment::right;
      break;
    default:
      spec.alignment = ui::TextAlignment::center;
  }
  fitTitle(widget, state, spec, width);
  // A system button dims while pressed and when disabled; a custom one does not.
  double alpha = 1.0;
  if (button.buttonType() == ui::ButtonType::system) {
    if (!button.isEnabled()) alpha = 0.35;
    if (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_ACTIVE) alpha = 0.2;
  }
  graphene_rect_t area =
      GRAPHENE_RECT_INIT(static_cast<float>(state.titleOffset), 0, width, height);
  drawText(snapshot, state.title, 1, area, gdk(button.titleColor(), alpha));
}

graphene_rect_t fitted(const ui::ImageView& image, float width, float height, float contentW,
                       float contentH) {
  if (image.contentMode() == ui::ContentMode::scaleToFill || contentW <= 0 || contentH <= 0) {
    return GRAPHENE_RECT_INIT(0, 0, width, height);
  }
  float scale = std::min(width / contentW, height / contentH);
  if (image.contentMode() == ui::ContentMode::center) scale = 1;
  const float w = contentW * scale, h = contentH * scale;
  return GRAPHENE_RECT_INIT((width - w) / 2, (height - h) / 2, w, h);
}

void drawImage(GtkWidget* widget, ViewWidgetState& state, const ui::ImageView& view, float width,
               float height, GtkSnapshot* snapshot) {
  if (!view.image() || width <= 0 || height <= 0) return;
  const ui::Image& image = *view.image();
  const int scale = gtk_widget_get_scale_factor(widget);
  if (image.kind == ui::Image::Kind::asset) {
    // Rendered at the fitted size: the asset's own aspect ratio is kept by the loader.
    GdkTexture* texture = assetTexture(image.name, static_cast<int>(std::ceil(width * scale)),
                                       static_cast<int>(std::ceil(height * scale)));
    if (texture == nullptr) return;  // a missing asset draws nothing
    graphene_rect_t rect =
        fitted(view, width, height, static_cast<float>(gdk_texture_get_width(texture)) / scale,
               static_cast<float>(gdk_texture_get_height(texture)) / scale);
    gtk_snapshot_append_texture(snapshot, texture, &rect);
    return;
  }
  const GdkRGBA tint = gdk(view.tintColor().value_or(base::Color::black()));
  const float side = std::min(width, height);
  const int size = std::max(1, static_cast<int>(std::lround(side)));
  const std::string key = image.name + "@" + std::to_string(size);
  if (state.iconKey != key) {
    state.dropIcon();
    state.icon = symbolIcon(widget, image.name, size);
    state.iconKey = key;
  }
  if (state.icon != nullptr) {
    gtk_snapshot_save(snapshot);
    graphene_point_t at = GRAPHENE_POINT_INIT((width - side) / 2, (height - side) / 2);
    gtk_snapshot_translate(snapshot, &at);
    GdkRGBA colors[4] = {tint, tint, tint, tint};
    gtk_symbolic_paintable_snapshot_symbolic(GTK_SYMBOLIC_PAINTABLE(state.icon),
                                             GDK_SNAPSHOT(snapshot), side, side, colors, 4);
    gtk_snapshot_restore(snapshot);
    return;
  }
  // The theme lacks every icon for this symbol: a glyph in the tint colour.
  TextSpec spec;
  spec.text = fallbackGlyphForSymbol(image.name);
  spec.font = ui::Font::system(side * 0.8, image.weight);
  spec.maxWidth = width;
  spec.alignment = ui::TextAlignment::center;
  PangoLayout* layout = makeTextLayout(gtk_widget_get_pango_context(widget), spec);
  graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, width, height);
  drawText(snapshot, layout, 1, area, tint);
  g_object_unref(layout);
}

void drawBackground(const ui::View& view, WidgetKind kind, float width, float height,
                    GtkSnapshot* snapshot) {
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
  if (view.backgroundColor().alpha > 0) {
    GdkRGBA color = gdk(view.backgroundColor());
    gtk_snapshot_append_color(snapshot, &color, &bounds);
  }
  if (kind != WidgetKind::gradient) return;
  const auto& gradient = static_cast<const ui::GradientView&>(view);
  auto stops = gradient.stops();
  if (stops.empty()) return;
  if (stops.size() == 1) {
    GdkRGBA color = gdk(stops[0].color);
    gtk_snapshot_append_color(snapshot, &color, &bounds);
    return;
  }
  std::vector<GskColorStop> gsk;
  for (const auto& stop : stops)
    gsk.push_back(GskColorStop{static_cast<float>(stop.location), gdk(stop.color)});
  // Start and end are points of the view's unit square, and the colours are constant
  // across the line between them in that square, as the phone's gradient layer maps them:
  // on a view that is not square a diagonal gradient's middle colour runs from corner to
  // corner, not across the pixel diagonal. GSK's gradient is constant across its line in
  // pixels, so it gets the pixel line with the same colour at every point.
  const double sx = gradient.startPoint().x, sy = gradient.startPoint().y;
  const double dx = gradient.endPoint().x - sx, dy = gradient.endPoint().y - sy;
  const double unitLength = dx * dx + dy * dy;
  if (unitLength <= 0 || width <= 0 || height <= 0) {
    GdkRGBA color = gsk.back().color;
    gtk_snapshot_append_color(snapshot, &color, &bounds);
    return;
  }
  // The colour's position along the line, per pixel: t = a * x + b * y + c.
  const double a = dx / (width * unitLength), b = dy / (height * unitLength);
  const double scale = a * a + b * b;
  graphene_point_t start =
      GRAPHENE_POINT_INIT(static_cast<float>(sx * width), static_cast<float>(sy * height));
  graphene_point_t end = GRAPHENE_POINT_INIT(start.x + static_cast<float>(a / scale),
                                             start.y + static_cast<float>(b / scale));
  gtk_snapshot_append_linear_gradient(snapshot, &bounds, &start, &end, gsk.data(), gsk.size());
}

}  // namespace

void snapshotView(GtkWidget* widget, GtkSnapshot* snapshot) {
  ViewWidgetState* state = stateOf(widget);
  auto view = viewOf(widget);
  if (!state || !view) {
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
      gtk_widget_snapshot_child(widget, c, snapshot);
    return;
  }
  const float width = static_cast<float>(gtk_widget_get_width(widget));
  const float height = static_cast<float>(gtk_widget_get_height(widget));
  const GskRoundedRect outline = roundedBounds(*view, width, height);
  const bool rounded = hasRadius(*view);

  if (view->shadowOpacity() > 0 && view->shadowColor().alpha > 0) {
    GdkRGBA shadow = gdk(view->shadowColor(), view->shadowOpacity());
    gtk_snapshot_append_outset_shadow(snapshot, &outline, &shadow,
                                      static_cast<float>(view->shadowOffset().width),
                                      static_cast<float>(view->shadowOffset().height), 0,
                                      static_cast<float>(view->shadowRadius() * 2));
  }

  const bool clips = view->clipsToBounds();
  if (clips) {
    if (rounded) {
      gtk_snapshot_push_rounded_clip(snapshot, &outline);
    } else {
      graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
      gtk_snapshot_push_clip(snapshot, &bounds);
    }
  }
  if (rounded && !clips) gtk_snapshot_push_rounded_clip(snapshot, &outline);
  drawBackground(*view, state->kind, width, height, snapshot);
  if (rounded && !clips) gtk_snapshot_pop(snapshot);

  if (state->kind == WidgetKind::image) {
    drawImage(widget, *state, static_cast<const ui::ImageView&>(*view), width, height, snapshot);
  }
  for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
    gtk_widget_snapshot_child(widget, c, snapshot);
  // A button's title is above its subviews (its own backdrop, such as a gradient).
  if (state->kind == WidgetKind::button) {
    drawTitle(widget, *state, static_cast<const ui::Button&>(*view), width, height, snapshot);
  }
  if (clips) gtk_snapshot_pop(snapshot);

  if (view->borderWidth() > 0 && view->borderColor().alpha > 0) {
    const float w = static_cast<float>(view->borderWidth());
    const float widths[4] = {w, w, w, w};
    const GdkRGBA c = gdk(view->borderColor());
    const GdkRGBA colors[4] = {c, c, c, c};
    gtk_snapshot_append_border(snapshot, &outline, widths, colors);
  }
  if (isControl(state->kind) && gtk_widget_has_visible_focus(widget)) {
    GskRoundedRect ring = outline;
    gsk_rounded_rect_shrink(&ring, -2, -2, -2, -2);
    const float widths[4] = {2, 2, 2, 2};
    // The window's accent, else a plain blue.
    const ui::Window* window = view->window();
    const base::Color accent =
        window && window->accentColor() ? *window->accentColor() : base::Color::fromHex(0x3584E4);
    const GdkRGBA c = gdk(accent, 0.6);
    const GdkRGBA colors[4] = {c, c, c, c};
    gtk_snapshot_append_border(snapshot, &ring, widths, colors);
  }
}

}  // namespace veranto::gtk
