#include "backends/gtk/gtk_window_host.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <utility>

#include "backends/gtk/css.h"
#include "backends/gtk/renderer.h"
#include "backends/gtk/view_accessibility.h"
#include "backends/gtk/view_widget.h"
#include "ui/alert_controller.h"
#include "ui/view_controller.h"
#include "ui/window.h"

namespace veranto::gtk {

// One root change in progress: the page fading out, and what to do when it is over.
struct GtkWindowHost::Transition {
  GtkWidget* oldPage = nullptr;  // a reference of our own, dropped when finished
  std::function<void()> completion;
  guint fallback = 0;  // a timeout in case the stack never animates (an unmapped window)
  GtkWindowHost* host = nullptr;
  std::weak_ptr<ui::ViewController> root;
};

namespace {
void onDragBegin(GtkGestureDrag*, double x, double y, gpointer self) {
  static_cast<GtkWindowHost*>(self)->edgeDragBegin(x, y);
}
void onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer self) {
  static_cast<GtkWindowHost*>(self)->edgeDragUpdate(dx, dy);
}
void onDragEnd(GtkGestureDrag*, double, double, gpointer self) {
  static_cast<GtkWindowHost*>(self)->edgeDragEnd();
}
void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer self) {
  static_cast<GtkWindowHost*>(self)->edgeDragCancel();
}
gboolean onBackShortcut(GtkWidget*, GVariant*, gpointer self) {
  static_cast<GtkWindowHost*>(self)->completedEdgeSwipe();
  return TRUE;
}
void onBackButton(GtkGestureClick* gesture, int, double, double, gpointer self) {
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  static_cast<GtkWindowHost*>(self)->completedEdgeSwipe();
}
}  // namespace

GtkWindowHost::GtkWindowHost(GtkApplication* application) {
  GtkWidget* window = application ? gtk_application_window_new(application) : gtk_window_new();
  window_ = GTK_WINDOW(g_object_ref_sink(window));
  gtk_window_set_default_size(window_, kDefaultWidth, kDefaultHeight);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_title(window_, "veranto");

  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  stack_ = GTK_STACK(gtk_stack_new());
  gtk_stack_set_transition_type(stack_, GTK_STACK_TRANSITION_TYPE_CROSSFADE);
  gtk_stack_set_hhomogeneous(stack_, TRUE);
  gtk_stack_set_vhomogeneous(stack_, TRUE);
  gtk_stack_set_interpolate_size(stack_, FALSE);
  gtk_overlay_set_child(overlay_, GTK_WIDGET(stack_));
  markUnnamedContainer(GTK_ACCESSIBLE(overlay_));
  markUnnamedContainer(GTK_ACCESSIBLE(stack_));
  gtk_window_set_child(window_, GTK_WIDGET(overlay_));
  transitionHandler_ = g_signal_connect(stack_, "notify::transition-running",
                                        G_CALLBACK(&GtkWindowHost::onTransitionRunning), this);

  // The edge pan sees every drag first, the web view's included.
  edgeDrag_ = gtk_gesture_drag_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(edgeDrag_), GTK_PHASE_CAPTURE);
  g_signal_connect(edgeDrag_, "drag-begin", G_CALLBACK(onDragBegin), this);
  g_signal_connect(edgeDrag_, "drag-update", G_CALLBACK(onDragUpdate), this);
  g_signal_connect(edgeDrag_, "drag-end", G_CALLBACK(onDragEnd), this);
  g_signal_connect(edgeDrag_, "cancel", G_CALLBACK(onDragCancel), this);
  addController(GTK_EVENT_CONTROLLER(edgeDrag_));

  GtkEventController* shortcuts = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(shortcuts),
      gtk_shortcut_new(gtk_shortcut_trigger_parse_string("<Alt>Left"),
                       gtk_callback_action_new(onBackShortcut, this, nullptr)));
  addController(shortcuts);

  GtkGesture* back = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(back), 8);  // the mouse's back button
  g_signal_connect(back, "pressed", G_CALLBACK(onBackButton), this);
  addController(GTK_EVENT_CONTROLLER(back));

  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType,
                                  gpointer self) -> gboolean {
                     return static_cast<GtkWindowHost*>(self)->handleAlertKey(key);
                   }),
                   this);
  addController(keys);
}

void GtkWindowHost::addController(GtkEventController* controller) {
  controllers_.push_back(controller);
  gtk_widget_add_controller(GTK_WIDGET(window_), controller);
}

GtkWindowHost::~GtkWindowHost() {
  g_signal_handler_disconnect(stack_, transitionHandler_);
  for (auto& transition : transitions_) {
    if (transition->fallback != 0) g_source_remove(transition->fallback);
    if (transition->oldPage != nullptr) g_object_unref(transition->oldPage);
  }
  // Completions are dropped with the host: the window they belong to is going too.
  transitions_.clear();
  for (auto& layer : layers_)
    g_object_unref(layer.widget);
  layers_.clear();
  // Our controllers call back into this host: they go before it does.
  for (GtkEventController* controller : controllers_)
    gtk_widget_remove_controller(GTK_WIDGET(window_), controller);
  controllers_.clear();
  gtk_window_destroy(window_);
  g_object_unref(window_);
}

void GtkWindowHost::attach(ui::Window& window) {
  uiWindow_ = &window;
  window.setSize({kDefaultWidth, kDefaultHeight});
}

void GtkWindowHost::setBackgroundColor(base::Color color) {
  setWidgetCss(GTK_WIDGET(window_), "background-color:" + cssColor(color) + ";");
}

void GtkWindowHost::makeKeyAndVisible() {
  gtk_window_present(window_);
}

GtkWidget* GtkWindowHost::currentPage() const {
  return gtk_stack_get_visible_child(stack_);
}

int GtkWindowHost::pageCount() const {
  int count = 0;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(stack_)); child != nullptr;
       child = gtk_widget_get_next_sibling(child))
    ++count;
  return count;
}

void GtkWindowHost::showRoot(const std::shared_ptr<ui::ViewController>& root, double duration,
                             std::function<void()> completion) {
  GtkWidget* old = currentPage();
  GtkWidget* page =
      root ? Renderer::makePage(root->view()) : gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  markUnnamedContainer(GTK_ACCESSIBLE(gtk_stack_add_child(stack_, page)));
  // The new page has taken the staged widget if it shows it; nothing else will.
  clearBackstage();

  const guint ms = duration > 0 ? static_cast<guint>(std::lround(duration * 1000)) : 0;
  if (ms == 0 || old == nullptr) {
    gtk_stack_set_transition_type(stack_, GTK_STACK_TRANSITION_TYPE_NONE);
    gtk_stack_set_visible_child(stack_, page);
    gtk_stack_set_transition_type(stack_, GTK_STACK_TRANSITION_TYPE_CROSSFADE);
    if (old != nullptr) gtk_stack_remove(stack_, old);
    if (completion) completion();
    if (onRootShown && root) onRootShown(root);
    return;
  }

  auto transition = std::make_unique<Transition>();
  transition->oldPage = GTK_WIDGET(g_object_ref(old));
  transition->completion = std::move(completion);
  transition->host = this;
  transition->root = root;
  gtk_stack_set_transition_duration(stack_, ms);
  gtk_stack_set_visible_child(stack_, page);
  // The stack reports the end of its animation; the timeout only covers a stack that
  // never animates (a window that is not mapped, or whose frame clock is stopped).
  transition->fallback = g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms + 250,
      [](gpointer data) {
        auto* t = static_cast<Transition*>(data);
        t->fallback = 0;
        t->host->finish(t);
        return G_SOURCE_REMOVE;
      },
      transition.get(), nullptr);
  transitions_.push_back(std::move(transition));
}

void GtkWindowHost::onTransitionRunning(GObject*, GParamSpec*, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  if (!gtk_stack_get_transition_running(host->stack_)) host->finishAll();
}

void GtkWindowHost::finishAll() {
  while (!transitions_.empty())
    finish(transitions_.front().get());
}

void GtkWindowHost::finish(Transition* transition) {
  auto it = std::find_if(transitions_.begin(), transitions_.end(),
                         [transition](const auto& t) { return t.get() == transition; });
  if (it == transitions_.end()) return;
  std::unique_ptr<Transition> done = std::move(*it);
  transitions_.erase(it);
  if (done->fallback != 0) g_source_remove(done->fallback);
  if (done->oldPage != nullptr) {
    if (gtk_widget_get_parent(done->oldPage) == GTK_WIDGET(stack_) &&
        done->oldPage != currentPage()) {
      gtk_stack_remove(stack_, done->oldPage);
    }
    g_object_unref(done->oldPage);
  }
  // The completion may destroy this host (the window goes with its last screen).
  auto weak = weak_from_this();
  if (done->completion) done->completion();
  auto self = weak.lock();
  if (self && self->onRootShown && self->transitions_.empty()) {
    if (auto root = done->root.lock()) self->onRootShown(root);
  }
#if defined(__GLIBC__)
  // The old screen's widgets, render nodes and controller have just been freed: the pages
  // they leave free inside the heap go back to the system (about half a millisecond).
  malloc_trim(0);
#endif
}

// --- the backstage ----------------------------------------------------------------------

namespace {
// The backstage asks for no room of its own and gives its child all of its own, as the
// renderer gives a view its frame whatever the widget's minimum.
void measureNothing(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
  *minimum = 0;
  *natural = 0;
}
void fillWithChild(GtkWidget* widget, int width, int height, int baseline) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child))
    gtk_widget_allocate(child, width, height, baseline, nullptr);
}
}  // namespace

void GtkWindowHost::stageBeneath(GtkWidget* widget) {
  clearBackstage();
  if (widget == nullptr || gtk_widget_get_parent(widget) != nullptr) return;
  // A layer of the overlay that neither sizes the window nor lies above anything: the
  // overlay draws its children in order, and this one comes first. Its one child fills
  // it, as a root's page fills the stack.
  backstage_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_layout_manager(backstage_,
                                gtk_custom_layout_new(nullptr, measureNothing, fillWithChild));
  gtk_widget_set_can_focus(backstage_, FALSE);  // nor anything inside it
  gtk_widget_set_can_target(backstage_, FALSE);
  gtk_accessible_update_state(GTK_ACCESSIBLE(backstage_), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  gtk_overlay_add_overlay(overlay_, backstage_);
  gtk_overlay_set_measure_overlay(overlay_, backstage_, FALSE);
  gtk_widget_insert_after(backstage_, GTK_WIDGET(overlay_), nullptr);
  gtk_box_append(GTK_BOX(backstage_), widget);
}

GtkWidget* GtkWindowHost::stagedWidget() const {
  return backstage_ != nullptr ? gtk_widget_get_first_child(backstage_) : nullptr;
}

void GtkWindowHost::clearBackstage() {
  if (backstage_ == nullptr) return;
  GtkWidget* backstage = std::exchange(backstage_, nullptr);
  if (GtkWidget* staged = gtk_widget_get_first_child(backstage))
    gtk_box_remove(GTK_BOX(backstage), staged);
  gtk_overlay_remove_overlay(overlay_, backstage);
}

// --- presented controllers --------------------------------------------------------------

void GtkWindowHost::present(const std::shared_ptr<ui::ViewController>& controller, bool animated) {
  if (!controller) return;
  GtkWidget* layer = Renderer::makePage(controller->view());
  g_object_ref_sink(layer);
  layers_.push_back({controller, layer});
  gtk_overlay_add_overlay(overlay_, layer);
  gtk_overlay_set_measure_overlay(overlay_, layer, FALSE);
  if (animated) {
    gtk_widget_set_opacity(layer, 0);
    refreshOpacity(layer, true, 0.2);
  }
  updateModality();
  // The default button has the keyboard focus, so Enter presses it.
  gtk_widget_child_focus(layer, GTK_DIR_TAB_FORWARD);
}

void GtkWindowHost::dismiss(const std::shared_ptr<ui::ViewController>& controller, bool) {
  auto it = std::find_if(layers_.begin(), layers_.end(),
                         [&](const Layer& layer) { return layer.controller.lock() == controller; });
  if (it == layers_.end()) return;
  GtkWidget* widget = it->widget;
  layers_.erase(it);
  if (gtk_widget_get_parent(widget) == GTK_WIDGET(overlay_))
    gtk_overlay_remove_overlay(overlay_, widget);
  g_object_unref(widget);
  updateModality();
}

void GtkWindowHost::updateModality() {
  // Beneath a presented controller nothing takes pointer or keyboard input.
  const bool modal = !layers_.empty();
  gtk_widget_set_can_target(GTK_WIDGET(stack_), !modal);
  gtk_widget_set_can_focus(GTK_WIDGET(stack_), !modal);
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const bool top = i + 1 == layers_.size();
    gtk_widget_set_can_target(layers_[i].widget, top);
    gtk_widget_set_can_focus(layers_[i].widget, top);
  }
  if (!modal) gtk_window_set_focus(window_, nullptr);
}

bool GtkWindowHost::handleAlertKey(guint key) {
  if (layers_.empty()) return false;
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(layers_.back().controller.lock());
  if (!alert) return false;
  const auto& actions = alert->actions();
  if (key == GDK_KEY_Escape) {
    // The cancel button, when there is one; an alert without one stays.
    for (std::size_t i = 0; i < actions.size(); ++i) {
      if (actions[i].style == ui::AlertActionStyle::cancel) {
        alert->performAction(i);
        return true;
      }
    }
    return true;
  }
  if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) {
    for (std::size_t i = 0; i < actions.size(); ++i) {
      if (actions[i].style == ui::AlertActionStyle::defaultStyle) {
        alert->performAction(i);
        return true;
      }
    }
    if (!actions.empty()) alert->performAction(std::size_t{0});
    return true;
  }
  return false;
}

// --- the edge pan -----------------------------------------------------------------------

namespace {
std::shared_ptr<ui::ScreenEdgePanGestureRecognizer> findEdgeRecognizer(ui::View& view) {
  for (const auto& recognizer : view.gestureRecognizers()) {
    auto edge = std::dynamic_pointer_cast<ui::ScreenEdgePanGestureRecognizer>(recognizer);
    if (edge && edge->isEnabled() && (edge->edges() & ui::kRectEdgeLeft) != 0) return edge;
  }
  for (const auto& child : view.subviews()) {
    if (child->isHidden()) continue;
    if (auto edge = findEdgeRecognizer(*child)) return edge;
  }
  return nullptr;
}
}  // namespace

std::shared_ptr<ui::ScreenEdgePanGestureRecognizer> GtkWindowHost::edgeRecognizer() const {
  if (uiWindow_ == nullptr || !layers_.empty()) return nullptr;
  auto root = uiWindow_->rootViewController();
  if (!root || !root->isViewLoaded()) return nullptr;
  return findEdgeRecognizer(*root->view());
}

void GtkWindowHost::edgeDragBegin(double x, double) {
  edgeState_ = EdgeState::idle;
  edge_.reset();
  auto recognizer = x <= kEdgeWidth ? edgeRecognizer() : nullptr;
  if (!recognizer) {
    if (edgeDrag_) gtk_gesture_set_state(edgeDrag_, GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  edge_ = std::move(recognizer);
  edgeState_ = EdgeState::tracking;
}

void GtkWindowHost::edgeDragUpdate(double dx, double dy) {
  if (!edge_) return;
  auto recognizer = edge_;  // the targets may replace the screen
  if (edgeState_ == EdgeState::tracking) {
    const bool rightward = dx >= kEdgePanBeginDistance && std::abs(dy) < dx;
    const bool elsewhere = std::abs(dy) >= kEdgePanBeginDistance || dx <= -kEdgePanBeginDistance;
    if (rightward) {
      edgeState_ = EdgeState::began;
      // From now on the drag is the swipe's: what lies beneath hears no more of it.
      if (edgeDrag_) gtk_gesture_set_state(edgeDrag_, GTK_EVENT_SEQUENCE_CLAIMED);
      recognizer->setState(ui::GestureState::began);
    } else if (elsewhere) {
      edgeState_ = EdgeState::idle;
      edge_.reset();
      if (edgeDrag_) gtk_gesture_set_state(edgeDrag_, GTK_EVENT_SEQUENCE_DENIED);
      recognizer->setState(ui::GestureState::failed);
      recognizer->setState(ui::GestureState::possible);
    }
    return;
  }
  if (edgeState_ == EdgeState::began) recognizer->setState(ui::GestureState::changed);
}

void GtkWindowHost::edgeDragEnd() {
  auto recognizer = std::move(edge_);
  const EdgeState state = edgeState_;
  edgeState_ = EdgeState::idle;
  if (!recognizer) return;
  // A drag that never began (a click at the edge, a short wiggle) fails.
  recognizer->setState(state == EdgeState::began ? ui::GestureState::ended
                                                 : ui::GestureState::failed);
  recognizer->setState(ui::GestureState::possible);
}

void GtkWindowHost::edgeDragCancel() {
  auto recognizer = std::move(edge_);
  const EdgeState state = edgeState_;
  edgeState_ = EdgeState::idle;
  if (!recognizer) return;
  recognizer->setState(state == EdgeState::began ? ui::GestureState::cancelled
                                                 : ui::GestureState::failed);
  recognizer->setState(ui::GestureState::possible);
}

void GtkWindowHost::completedEdgeSwipe() {
  if (edgeState_ != EdgeState::idle) return;  // a real swipe is under way
  auto recognizer = edgeRecognizer();
  if (!recognizer) return;
  recognizer->setState(ui::GestureState::began);
  recognizer->setState(ui::GestureState::ended);
  recognizer->setState(ui::GestureState::possible);
}

}  // namespace veranto::gtk
