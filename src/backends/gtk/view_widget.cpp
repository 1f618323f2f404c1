#include "backends/gtk/view_widget.h"

#include <algorithm>
#include <cmath>

#include "backends/gtk/gtk_toolkit.h"
#include "backends/gtk/native_widget.h"
#include "backends/gtk/renderer.h"
#include "backends/gtk/view_accessibility.h"
#include "backends/gtk/view_opacity.h"
#include "backends/gtk/view_painting.h"
#include "backends/gtk/view_text.h"
#include "backends/gtk/view_widget_state.h"
#include "platform/web_view_engine.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/gradient_view.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/web_view_slot.h"

// Two GObject types share one state and one set of class functions: a control's widget is
// a GtkButton (so that it activates, and is offered to assistive technology, as GTK's own
// buttons are), every other view's a plain GtkWidget.
struct _VerantoViewWidget {
  GtkWidget parent_instance;
  veranto::gtk::ViewWidgetState* state;
};

struct _VerantoViewButton {
  GtkButton parent_instance;
  veranto::gtk::ViewWidgetState* state;
};

G_DEFINE_TYPE(VerantoViewWidget, veranto_view_widget, GTK_TYPE_WIDGET)
G_DEFINE_TYPE(VerantoViewButton, veranto_view_button, GTK_TYPE_BUTTON)

namespace veranto::gtk {

ViewWidgetState* stateOf(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (VERANTO_IS_VIEW_WIDGET(widget)) return VERANTO_VIEW_WIDGET(widget)->state;
  if (VERANTO_IS_VIEW_BUTTON(widget)) return VERANTO_VIEW_BUTTON(widget)->state;
  return nullptr;
}

std::shared_ptr<ui::View> viewOf(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  return state ? state->view.lock() : nullptr;
}

namespace {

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

// --- layout ----------------------------------------------------------------------------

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
    if (state && child == state->text) {
      if (auto* label = dynamic_cast<const ui::Label*>(view.get())) {
        placeText(widget, *state, *label, width, height);
      }
      continue;
    }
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

// --- lifetime --------------------------------------------------------------------------

// Descendants that something else still holds must not reach the page's renderer later.
void detachRenderer(GtkWidget* widget) {
  for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) {
    if (ViewWidgetState* state = stateOf(c)) state->renderer = nullptr;
    detachRenderer(c);
  }
}

void disposeState(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  if (state && state->pageRoot) detachRenderer(widget);
  if (state) {
    stopOpacityAnimation(widget, *state);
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
    state->text = nullptr;
  }
}

void freeState(ViewWidgetState*& state) {
  if (state == nullptr) return;
  state->dropTitle();
  state->dropIcon();
  delete state;
  state = nullptr;
}

void widgetDispose(GObject* object) {
  disposeState(GTK_WIDGET(object));
  G_OBJECT_CLASS(veranto_view_widget_parent_class)->dispose(object);
}

void widgetFinalize(GObject* object) {
  freeState(VERANTO_VIEW_WIDGET(object)->state);
  G_OBJECT_CLASS(veranto_view_widget_parent_class)->finalize(object);
}

void buttonDispose(GObject* object) {
  disposeState(GTK_WIDGET(object));
  G_OBJECT_CLASS(veranto_view_button_parent_class)->dispose(object);
}

void buttonFinalize(GObject* object) {
  freeState(VERANTO_VIEW_BUTTON(object)->state);
  G_OBJECT_CLASS(veranto_view_button_parent_class)->finalize(object);
}

// The focus ring follows keyboard focus; a system button dims while pressed.
void redrawOnStateChange(GtkWidget* widget, GtkStateFlags previous) {
  if ((previous ^ gtk_widget_get_state_flags(widget)) &
      (GTK_STATE_FLAG_FOCUS_VISIBLE | GTK_STATE_FLAG_ACTIVE)) {
    gtk_widget_queue_draw(widget);
  }
}

void buttonStateFlagsChanged(GtkWidget* widget, GtkStateFlags previous) {
  GTK_WIDGET_CLASS(veranto_view_button_parent_class)->state_flags_changed(widget, previous);
  redrawOnStateChange(widget, previous);
}

// --- input -----------------------------------------------------------------------------

// A click, Space or Enter on a control (GtkButton's own handling, also the "click" action
// of assistive technology): touch up inside.
void onClicked(GtkButton* button, gpointer) {
  GtkWidget* widget = GTK_WIDGET(button);
  auto view = viewOf(widget);
  auto* control = dynamic_cast<ui::Control*>(view.get());
  if (control == nullptr || !control->isEnabled() || !control->isUserInteractionEnabled() ||
      control->isHidden()) {
    return;
  }
  // The action may replace the screen: `view` keeps the control alive until it returns.
  control->sendActions(ui::ControlEvent::touchUpInside);
  if (stateOf(widget) != nullptr) refreshAccessibility(widget);
}

// What both types share: layout by the view's frames and the view's drawing. Their CSS
// name is not "button": the theme's button style stays away; the view draws the design's.
void setUpViewClass(GObjectClass* object, GObjectFinalizeFunc dispose,
                    GObjectFinalizeFunc finalize) {
  object->dispose = dispose;
  object->finalize = finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(object);
  widget->measure = viewWidgetMeasure;
  widget->size_allocate = viewWidgetSizeAllocate;
  widget->snapshot = snapshotView;
  gtk_widget_class_set_css_name(widget, "veranto-view");
}

}  // namespace
}  // namespace veranto::gtk

static void veranto_view_widget_class_init(VerantoViewWidgetClass* klass) {
  using namespace veranto::gtk;
  setUpViewClass(G_OBJECT_CLASS(klass), widgetDispose, widgetFinalize);
}

static void veranto_view_widget_init(VerantoViewWidget* self) {
  self->state = new veranto::gtk::ViewWidgetState();
  // Overflow stays visible: what lies outside a view shows unless the view clips.
  gtk_widget_set_overflow(GTK_WIDGET(self), GTK_OVERFLOW_VISIBLE);
}

static void veranto_view_button_class_init(VerantoViewButtonClass* klass) {
  using namespace veranto::gtk;
  setUpViewClass(G_OBJECT_CLASS(klass), buttonDispose, buttonFinalize);
  GTK_WIDGET_CLASS(klass)->state_flags_changed = buttonStateFlagsChanged;
}

static void veranto_view_button_init(VerantoViewButton* self) {
  self->state = new veranto::gtk::ViewWidgetState();
  GtkWidget* widget = GTK_WIDGET(self);
  // The view's frames place the children, not GtkButton's layout of its one child.
  gtk_widget_set_layout_manager(widget, nullptr);
  gtk_widget_set_overflow(widget, GTK_OVERFLOW_VISIBLE);
}

namespace veranto::gtk {

GtkWidget* newViewWidget(const std::shared_ptr<ui::View>& view, Renderer* renderer) {
  const WidgetKind kind = kindFor(*view);
  GtkWidget* widget =
      GTK_WIDGET(g_object_new(isControl(kind) ? VERANTO_TYPE_VIEW_BUTTON : VERANTO_TYPE_VIEW_WIDGET,
                              "accessible-role", accessibleRoleFor(*view), nullptr));
  ViewWidgetState* state = stateOf(widget);
  state->view = view;
  state->renderer = renderer;
  state->kind = kind;

  if (isControl(kind)) {
    g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), nullptr);
    gtk_widget_set_focusable(widget, TRUE);
    gtk_widget_set_cursor_from_name(widget, "pointer");
  }
  if (auto* label = dynamic_cast<const ui::Label*>(view.get())) {
    addTextChild(widget, *state);
    setUpText(widget, *state, *label);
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
    state->dropTitle();
    state->dropIcon();
    if (auto* label = dynamic_cast<const ui::Label*>(viewOf(widget).get())) {
      setUpText(widget, *state, *label);
    }
  }
  refreshAccessibility(widget);
  gtk_widget_queue_draw(widget);
}

void refreshOpacity(GtkWidget* widget, bool animate, double duration) {
  ViewWidgetState* state = stateOf(widget);
  auto view = viewOf(widget);
  if (state && view) applyOpacity(widget, *state, view->alpha(), animate, duration);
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

void refreshScrollPolicy(GtkWidget* widget) {
  ViewWidgetState* state = stateOf(widget);
  auto* scroll = dynamic_cast<ui::ScrollView*>(viewOf(widget).get());
  if (!state || !scroll || !state->scrolled) return;
  // Vertical only; without an indicator the content still scrolls.
  GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(state->scrolled);
  const bool indicator = scroll->showsVerticalScrollIndicator();
  gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER,
                                 indicator ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
  // A scroll bar that is never shown is nothing to assistive technology either.
  for (GtkWidget* bar : {gtk_scrolled_window_get_hscrollbar(scrolled),
                         gtk_scrolled_window_get_vscrollbar(scrolled)}) {
    const bool shown = indicator && bar == gtk_scrolled_window_get_vscrollbar(scrolled);
    gtk_accessible_update_state(GTK_ACCESSIBLE(bar), GTK_ACCESSIBLE_STATE_HIDDEN, !shown, -1);
  }
  gtk_scrolled_window_set_kinetic_scrolling(scrolled, TRUE);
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
