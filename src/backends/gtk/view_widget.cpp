#include "backends/gtk/view_widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/gtk/gtk_toolkit.h"
#include "backends/gtk/images.h"
#include "backends/gtk/native_widget.h"
#include "backends/gtk/renderer.h"
#include "backends/gtk/text_layout.h"
#include "platform/web_view_engine.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/gradient_view.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/web_view_slot.h"

namespace veranto::gtk {
namespace {

struct ViewWidgetState {
  std::weak_ptr<ui::View> view;
  Renderer* renderer = nullptr;
  WidgetKind kind = WidgetKind::plain;
  bool pageRoot = false;
  bool scrollContent = false;  // the content widget inside a scroll view's viewport
  GtkWidget* scrolled = nullptr;
  GtkWidget* viewport = nullptr;
  GtkWidget* native = nullptr;
  ui::Size toldContentSize{-1, -1};

  PangoLayout* text = nullptr;  // label text or button title at textWidth
  double textWidth = -1;
  double textOffset = 0;  // where a text narrower than the view starts
  GtkIconPaintable* icon = nullptr;
  std::string iconKey;
  bool pressed = false;

  guint tick = 0;
  double fromOpacity = 1;
  double toOpacity = 1;
  gint64 start = -1;
  double duration = 0;

  void dropText() {
    if (text) g_object_unref(text);
    text = nullptr;
    textWidth = -1;
  }
  void dropIcon() {
    if (icon) g_object_unref(icon);
    icon = nullptr;
    iconKey.clear();
  }
};

}  // namespace
}  // namespace veranto::gtk

struct _VerantoViewWidget {
  GtkWidget parent_instance;
  veranto::gtk::ViewWidgetState* state;
};

G_DEFINE_TYPE(VerantoViewWidget, veranto_view_widget, GTK_TYPE_WIDGET)

namespace veranto::gtk {
namespace {

ViewWidgetState* stateOf(GtkWidget* widget) {
  if (widget == nullptr || !VERANTO_IS_VIEW_WIDGET(widget)) return nullptr;
  return VERANTO_VIEW_WIDGET(widget)->state;
}

std::shared_ptr<ui::View> viewOf(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  return state ? state->view.lock() : nullptr;
}

WidgetKind kindFor(const ui::View& view) {
  if (dynamic_cast<const ui::Label*>(&view)) return WidgetKind::label;
  if (dynamic_cast<const ui::ImageView*>(&view)) return WidgetKind::image;
  if (dynamic_cast<const ui::Button*>(&view)) return WidgetKind::button;
  if (dynamic_cast<const ui::Control*>(&view)) return WidgetKind::control;
  if (dynamic_cast<const ui::ScrollView*>(&view)) return WidgetKind::scroll;
  if (dynamic_cast<const ui::GradientView*>(&view)) return WidgetKind::gradient;
  if (dynamic_cast<const ui::WebViewSlot*>(&view)) return WidgetKind::webSlot;
  return WidgetKind::plain;
}

bool isControl(WidgetKind kind) {
  return kind == WidgetKind::button || kind == WidgetKind::control;
}

GtkAccessibleRole roleFor(const ui::View& view) {
  using R = ui::AccessibilityRole;
  switch (view.accessibilityRole()) {
    case R::text:
      return GTK_ACCESSIBLE_ROLE_LABEL;
    case R::image:
      return GTK_ACCESSIBLE_ROLE_IMG;
    case R::button:
      return GTK_ACCESSIBLE_ROLE_BUTTON;
    case R::checkBox:
      return GTK_ACCESSIBLE_ROLE_CHECKBOX;
    case R::decoration:
      return GTK_ACCESSIBLE_ROLE_PRESENTATION;
    case R::group:
      return GTK_ACCESSIBLE_ROLE_GROUP;
  }
  return GTK_ACCESSIBLE_ROLE_GROUP;
}

// A view inside a button or check box: the control's label already reads it.
bool readByAncestor(const ui::View& view) {
  for (const ui::View* v = view.superview(); v != nullptr; v = v->superview()) {
    if (ui::speaksForItsParts(v->accessibilityRole())) return true;
  }
  return false;
}

// Pixel edges of a frame, so neighbours share their edges exactly.
struct PixelRect {
  int x, y, width, height;
};
PixelRect pixels(const ui::Rect& frame) {
  const int x0 = static_cast<int>(std::lround(frame.minX()));
  const int y0 = static_cast<int>(std::lround(frame.minY()));
  const int x1 = static_cast<int>(std::lround(frame.maxX()));
  const int y1 = static_cast<int>(std::lround(frame.maxY()));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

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

TextSpec labelSpec(const ui::Label& label, double width) {
  TextSpec spec;
  spec.text = label.text();
  spec.font = label.effectiveFont();
  spec.kern = label.effectiveKern();
  spec.lineSpacing = label.effectiveLineSpacing();
  spec.numberOfLines = label.numberOfLines();
  spec.maxWidth = width;
  spec.alignment = label.textAlignment();
  spec.lineBreakMode = label.lineBreakMode();
  return spec;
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

// The layout of `spec` for a view `width` wide, kept in `state`. A text that fits on its
// own lines is laid out unbounded and placed by its alignment, so the rounding of a width
// that was measured for exactly this text never wraps or cuts it; a longer one wraps at
// the width (and ends in an ellipsis where the line count cuts it).
void fitText(GtkWidget* widget, ViewWidgetState& state, TextSpec spec, double width) {
  if (state.text != nullptr && state.textWidth == width) return;
  state.dropText();
  PangoContext* context = gtk_widget_get_pango_context(widget);
  spec.maxWidth = 0;
  PangoLayout* layout = makeTextLayout(context, spec);
  double w = 0, h = 0;
  textLayoutSize(layout, 0, &w, &h);
  const int lines = pango_layout_get_line_count(layout);
  if (w <= width + 1 && (spec.numberOfLines == 0 || lines <= spec.numberOfLines)) {
    switch (spec.alignment) {
      case ui::TextAlignment::center:
        state.textOffset = (width - w) / 2;
        break;
      case ui::TextAlignment::right:
        state.textOffset = width - w;
        break;
      default:
        state.textOffset = 0;
    }
  } else {
    g_object_unref(layout);
    spec.maxWidth = width;
    layout = makeTextLayout(context, spec);
    state.textOffset = 0;
  }
  state.text = layout;
  state.textWidth = width;
}

void drawLabel(GtkWidget* widget, ViewWidgetState& state, const ui::Label& label, float width,
               float height, GtkSnapshot* snapshot) {
  if (label.text().empty()) return;
  const ui::EdgeInsets insets = label.textInsets();
  const double inner = std::max(0.0, width - insets.left - insets.right);
  fitText(widget, state, labelSpec(label, inner), inner);
  graphene_rect_t area =
      GRAPHENE_RECT_INIT(static_cast<float>(insets.left + state.textOffset),
                         static_cast<float>(insets.top), static_cast<float>(inner),
                         std::max(0.0f, height - static_cast<float>(insets.top + insets.bottom)));
  drawText(snapshot, state.text, label.numberOfLines(), area, gdk(label.effectiveTextColor()));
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
  fitText(widget, state, spec, width);
  // A system button dims while pressed and when disabled; a custom one does not.
  double alpha = 1.0;
  if (button.buttonType() == ui::ButtonType::system) {
    if (!button.isEnabled()) alpha = 0.35;
    if (state.pressed) alpha = 0.2;
  }
  graphene_rect_t area = GRAPHENE_RECT_INIT(static_cast<float>(state.textOffset), 0, width, height);
  drawText(snapshot, state.text, 1, area, gdk(button.titleColor(), alpha));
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

// --- GObject ---------------------------------------------------------------------------

void viewWidgetMeasure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum,
                       int* natural, int* minimumBaseline, int* naturalBaseline) {
  *minimum = 0;
  *natural = 0;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
  ViewWidgetState* state = stateOf(widget);
  auto view = viewOf(widget);
  if (!state || !view || state->pageRoot) return;
  const ui::Rect frame = view->frame();
  const double length = orientation == GTK_ORIENTATION_HORIZONTAL ? frame.width() : frame.height();
  *natural = static_cast<int>(std::ceil(std::max(0.0, length)));
  // A scroll view's content is as tall as it needs: that height is what scrolls.
  if (state->scrollContent && orientation == GTK_ORIENTATION_VERTICAL) *minimum = *natural;
}

void viewWidgetSizeAllocate(GtkWidget* widget, int width, int height, int) {
  ViewWidgetState* state = stateOf(widget);
  auto view = viewOf(widget);
  if (state && view && state->pageRoot) {
    if (auto* toolkit = GtkToolkit::current()) toolkit->layoutPage(*view, width, height);
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (!gtk_widget_should_layout(child)) continue;
    if (auto childView = viewOf(child)) {
      PixelRect r = pixels(childView->frame());
      graphene_point_t at = GRAPHENE_POINT_INIT(static_cast<float>(r.x), static_cast<float>(r.y));
      gtk_widget_allocate(child, r.width, r.height, -1, gsk_transform_translate(nullptr, &at));
      continue;
    }
    if (state && child == state->scrolled) {
      // The content's height is what the viewport scrolls: tell GTK when it changed.
      if (GtkWidget* content = scrollContent(widget)) {
        if (auto contentView = viewOf(content)) {
          ui::Size size = contentView->frame().size;
          if (size != state->toldContentSize) {
            state->toldContentSize = size;
            gtk_widget_queue_resize(content);
          }
        }
      }
    }
    // The scroll machinery and the web view fill the view.
    gtk_widget_allocate(child, width, height, -1, nullptr);
  }
}

void viewWidgetSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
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

  if (state->kind == WidgetKind::label) {
    drawLabel(widget, *state, static_cast<const ui::Label&>(*view), width, height, snapshot);
  } else if (state->kind == WidgetKind::image) {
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
    const GdkRGBA c = GdkRGBA{0.31f, 0.27f, 0.9f, 0.6f};
    const GdkRGBA colors[4] = {c, c, c, c};
    gtk_snapshot_append_border(snapshot, &ring, widths, colors);
  }
}

// Descendants that something else still holds must not reach the page's renderer later.
void detachRenderer(GtkWidget* widget) {
  for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) {
    if (ViewWidgetState* state = stateOf(c)) state->renderer = nullptr;
    detachRenderer(c);
  }
}

void viewWidgetDispose(GObject* object) {
  GtkWidget* widget = GTK_WIDGET(object);
  ViewWidgetState* state = stateOf(widget);
  if (state && state->pageRoot) detachRenderer(widget);
  if (state) {
    if (state->tick != 0) {
      gtk_widget_remove_tick_callback(widget, state->tick);
      state->tick = 0;
    }
    if (state->renderer) state->renderer->widgetGone(widget);
    state->renderer = nullptr;
    if (state->native) {
      // The engine owns its widget; it only leaves this slot.
      if (gtk_widget_get_parent(state->native) == widget) gtk_widget_unparent(state->native);
      g_object_unref(state->native);
      state->native = nullptr;
    }
  }
  while (GtkWidget* child = gtk_widget_get_first_child(widget))
    gtk_widget_unparent(child);
  if (state) {
    state->scrolled = nullptr;
    state->viewport = nullptr;
  }
  G_OBJECT_CLASS(veranto_view_widget_parent_class)->dispose(object);
}

void viewWidgetFinalize(GObject* object) {
  auto* self = VERANTO_VIEW_WIDGET(object);
  if (self->state) {
    self->state->dropText();
    self->state->dropIcon();
    delete self->state;
    self->state = nullptr;
  }
  G_OBJECT_CLASS(veranto_view_widget_parent_class)->finalize(object);
}

void viewWidgetStateFlagsChanged(GtkWidget* widget, GtkStateFlags previous) {
  GTK_WIDGET_CLASS(veranto_view_widget_parent_class)->state_flags_changed(widget, previous);
  // The focus ring follows keyboard focus.
  if ((previous ^ gtk_widget_get_state_flags(widget)) & GTK_STATE_FLAG_FOCUS_VISIBLE) {
    gtk_widget_queue_draw(widget);
  }
}

// --- input -----------------------------------------------------------------------------

bool canAct(GtkWidget* widget, ui::Control** control) {
  auto view = viewOf(widget);
  auto* c = dynamic_cast<ui::Control*>(view.get());
  if (c == nullptr || !c->isEnabled() || !c->isUserInteractionEnabled() || c->isHidden()) {
    return false;
  }
  *control = c;
  return true;
}

void activate(GtkWidget* widget) {
  ui::Control* control = nullptr;
  if (!canAct(widget, &control)) return;
  // The action may replace the screen: keep the control alive until it returns.
  auto keep = control->shared_from_this();
  control->sendActions(ui::ControlEvent::touchUpInside);
  if (stateOf(widget) != nullptr) refreshAccessibility(widget);
}

void onPressed(GtkGestureClick* gesture, int, double, double, gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  ui::Control* control = nullptr;
  if (!canAct(widget, &control)) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  stateOf(widget)->pressed = true;
  gtk_widget_queue_draw(widget);
}

void onReleased(GtkGestureClick*, int, double x, double y, gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  ViewWidgetState* state = stateOf(widget);
  if (state == nullptr || !state->pressed) return;
  state->pressed = false;
  gtk_widget_queue_draw(widget);
  // Touch up inside: the press ends on the control.
  if (x >= 0 && y >= 0 && x <= gtk_widget_get_width(widget) && y <= gtk_widget_get_height(widget)) {
    activate(widget);
  }
}

void onPressCancelled(GtkGesture*, GdkEventSequence*, gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  if (ViewWidgetState* state = stateOf(widget); state && state->pressed) {
    state->pressed = false;
    gtk_widget_queue_draw(widget);
  }
}

gboolean onKeyPressed(GtkEventControllerKey*, guint key, guint, GdkModifierType modifiers,
                      gpointer data) {
  if ((modifiers & (GDK_CONTROL_MASK | GDK_ALT_MASK)) != 0) return FALSE;
  switch (key) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      activate(GTK_WIDGET(data));
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean opacityTick(GtkWidget* widget, GdkFrameClock* clock, gpointer) {
  ViewWidgetState* state = stateOf(widget);
  if (state == nullptr) return G_SOURCE_REMOVE;
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (state->start < 0) state->start = now;
  const double t = state->duration > 0 ? (now - state->start) / (state->duration * 1e6) : 1.0;
  const double p = std::clamp(t, 0.0, 1.0);
  const double eased = p * p * (3 - 2 * p);  // ease in and out
  gtk_widget_set_opacity(widget,
                         state->fromOpacity + (state->toOpacity - state->fromOpacity) * eased);
  if (p >= 1.0) {
    state->tick = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace
}  // namespace veranto::gtk

static void veranto_view_widget_class_init(VerantoViewWidgetClass* klass) {
  using namespace veranto::gtk;
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->dispose = viewWidgetDispose;
  object->finalize = viewWidgetFinalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->measure = viewWidgetMeasure;
  widget->size_allocate = viewWidgetSizeAllocate;
  widget->snapshot = viewWidgetSnapshot;
  widget->state_flags_changed = viewWidgetStateFlagsChanged;
  gtk_widget_class_set_css_name(widget, "veranto-view");
}

static void veranto_view_widget_init(VerantoViewWidget* self) {
  self->state = new veranto::gtk::ViewWidgetState();
  // Overflow stays visible: what lies outside a view shows unless the view clips.
  gtk_widget_set_overflow(GTK_WIDGET(self), GTK_OVERFLOW_VISIBLE);
}

namespace veranto::gtk {

GtkWidget* newViewWidget(const std::shared_ptr<ui::View>& view, Renderer* renderer) {
  const WidgetKind kind = kindFor(*view);
  GtkWidget* widget = GTK_WIDGET(
      g_object_new(VERANTO_TYPE_VIEW_WIDGET, "accessible-role", roleFor(*view), nullptr));
  ViewWidgetState* state = stateOf(widget);
  state->view = view;
  state->renderer = renderer;
  state->kind = kind;

  if (isControl(kind)) {
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
    g_signal_connect(click, "pressed", G_CALLBACK(onPressed), widget);
    g_signal_connect(click, "released", G_CALLBACK(onReleased), widget);
    g_signal_connect(click, "cancel", G_CALLBACK(onPressCancelled), widget);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(click));
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onKeyPressed), widget);
    gtk_widget_add_controller(widget, keys);
    gtk_widget_set_focusable(widget, TRUE);
    gtk_widget_set_cursor_from_name(widget, "pointer");
  }
  if (kind == WidgetKind::scroll) {
    state->scrolled = gtk_scrolled_window_new();
    state->viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_viewport_set_scroll_to_focus(GTK_VIEWPORT(state->viewport), TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(state->scrolled), state->viewport);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(state->scrolled), FALSE);
    gtk_widget_set_parent(state->scrolled, widget);
    refreshScrollPolicy(widget);
  }
  gtk_widget_set_opacity(widget, view->alpha());
  refreshInteraction(widget);
  refreshAccessibility(widget);
  if (kind == WidgetKind::webSlot) refreshWebContent(widget);
  return widget;
}

WidgetKind widgetKind(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  return state ? state->kind : WidgetKind::plain;
}

ui::View* widgetView(GtkWidget* widget) {
  return viewOf(widget).get();
}

void markPageRoot(GtkWidget* widget) {
  if (ViewWidgetState* state = stateOf(widget)) state->pageRoot = true;
  gtk_widget_set_hexpand(widget, TRUE);
  gtk_widget_set_vexpand(widget, TRUE);
}

void setScrollContent(GtkWidget* scrollWidget, GtkWidget* content) {
  ViewWidgetState* state = stateOf(scrollWidget);
  if (state == nullptr || state->viewport == nullptr) return;
  if (ViewWidgetState* contentState = stateOf(content)) contentState->scrollContent = true;
  state->toldContentSize = {-1, -1};
  gtk_viewport_set_child(GTK_VIEWPORT(state->viewport), content);
}

GtkWidget* scrollContent(GtkWidget* scrollWidget) {
  ViewWidgetState* state = stateOf(scrollWidget);
  if (state == nullptr || state->viewport == nullptr) return nullptr;
  return gtk_viewport_get_child(GTK_VIEWPORT(state->viewport));
}

void refreshStyle(GtkWidget* widget) {
  gtk_widget_queue_draw(widget);
}

void refreshContent(GtkWidget* widget) {
  if (ViewWidgetState* state = stateOf(widget)) {
    state->dropText();
    state->dropIcon();
  }
  refreshAccessibility(widget);
  gtk_widget_queue_draw(widget);
}

void refreshOpacity(GtkWidget* widget, bool animate, double duration) {
  ViewWidgetState* state = stateOf(widget);
  auto view = viewOf(widget);
  if (!state || !view) return;
  const double target = view->alpha();
  if (!animate || duration <= 0 || !gtk_widget_get_mapped(widget)) {
    if (state->tick != 0) gtk_widget_remove_tick_callback(widget, state->tick);
    state->tick = 0;
    gtk_widget_set_opacity(widget, target);
    return;
  }
  state->fromOpacity = gtk_widget_get_opacity(widget);
  state->toOpacity = target;
  state->duration = duration;
  state->start = -1;
  if (state->tick == 0)
    state->tick = gtk_widget_add_tick_callback(widget, opacityTick, nullptr, nullptr);
}

void refreshInteraction(GtkWidget* widget) {
  auto view = viewOf(widget);
  if (!view) return;
  gtk_widget_set_visible(widget, !view->isHidden());
  // A view that takes no touches passes them to the view beneath, its subviews included.
  gtk_widget_set_can_target(widget, view->isUserInteractionEnabled());
  if (auto* control = dynamic_cast<ui::Control*>(view.get())) {
    gtk_widget_set_sensitive(widget, control->isEnabled());
  }
}

void refreshAccessibility(GtkWidget* widget) {
  auto view = viewOf(widget);
  if (!view) return;
  using R = ui::AccessibilityRole;
  const R role = view->accessibilityRole();
  if (role != R::group && role != R::decoration) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   view->accessibilityLabel().c_str(), -1);
  }
  if (role == R::checkBox) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_CHECKED,
                                view->isAccessibilityChecked() ? GTK_ACCESSIBLE_TRISTATE_TRUE
                                                               : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                -1);
  }
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_DISABLED,
                              view->isAccessibilityDisabled(), GTK_ACCESSIBLE_STATE_HIDDEN,
                              readByAncestor(*view), -1);
}

void refreshScrollPolicy(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  auto* scroll = dynamic_cast<ui::ScrollView*>(viewOf(widget).get());
  if (!state || !scroll || !state->scrolled) return;
  // Vertical only; without an indicator the content still scrolls.
  gtk_scrolled_window_set_policy(
      GTK_SCROLLED_WINDOW(state->scrolled), GTK_POLICY_NEVER,
      scroll->showsVerticalScrollIndicator() ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(state->scrolled), TRUE);
}

void refreshWebContent(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  auto* slot = dynamic_cast<ui::WebViewSlot*>(viewOf(widget).get());
  if (!state || !slot) return;
  GtkWidget* next = nullptr;
  if (auto engine = std::static_pointer_cast<platform::WebViewEngine>(slot->engineView())) {
    if (auto* native = dynamic_cast<NativeWidget*>(engine.get())) next = native->widget();
  }
  if (next == state->native) return;
  if (state->native) {
    if (gtk_widget_get_parent(state->native) == widget) gtk_widget_unparent(state->native);
    g_object_unref(state->native);
    state->native = nullptr;
  }
  if (next) {
    state->native = GTK_WIDGET(g_object_ref(next));
    if (GtkWidget* parent = gtk_widget_get_parent(next); parent && parent != widget) {
      gtk_widget_unparent(next);
    }
    gtk_widget_insert_after(next, widget, nullptr);  // beneath any subviews
  }
  gtk_widget_queue_allocate(widget);
}

void frameChanged(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  if (state == nullptr) return;
  // A scroll view's content tells the viewport its new height when the scroll view is
  // allocated; anything else is placed again by its parent.
  if (state->scrollContent) {
    if (auto* toolkit = GtkToolkit::current(); !toolkit || !toolkit->isLayingOut()) {
      gtk_widget_queue_resize(widget);
    }
    return;
  }
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_widget_queue_allocate(parent);
}

}  // namespace veranto::gtk
