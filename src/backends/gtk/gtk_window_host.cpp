#include "backends/gtk/gtk_window_host.h"

#include <algorithm>
#include <cmath>

#include "backends/gtk/css.h"
#include "backends/gtk/renderer.h"
#include "ui/view_controller.h"

namespace veranto::gtk {

// One root change in progress: the page fading out, and what to do when it is over.
struct GtkWindowHost::Transition {
  GtkWidget* oldPage = nullptr;  // a reference of our own, dropped when finished
  std::function<void()> completion;
  guint fallback = 0;  // a timeout in case the stack never animates (an unmapped window)
  GtkWindowHost* host = nullptr;
  std::weak_ptr<ui::ViewController> root;
};

GtkWindowHost::GtkWindowHost(GtkApplication* application)
    : renderer_(std::make_unique<Renderer>()) {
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
  gtk_window_set_child(window_, GTK_WIDGET(overlay_));
  transitionHandler_ = g_signal_connect(stack_, "notify::transition-running",
                                        G_CALLBACK(&GtkWindowHost::onTransitionRunning), this);
}

GtkWindowHost::~GtkWindowHost() {
  g_signal_handler_disconnect(stack_, transitionHandler_);
  for (auto& transition : transitions_) {
    if (transition->fallback != 0) g_source_remove(transition->fallback);
    if (transition->oldPage != nullptr) g_object_unref(transition->oldPage);
  }
  // Completions are dropped with the host: the window they belong to is going too.
  transitions_.clear();
  gtk_window_destroy(window_);
  g_object_unref(window_);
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
      root ? renderer_->render(root->view()) : gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_stack_add_child(stack_, page);

  const guint ms = duration > 0 ? static_cast<guint>(std::lround(duration * 1000)) : 0;
  if (ms == 0 || old == nullptr) {
    gtk_stack_set_transition_type(stack_, GTK_STACK_TRANSITION_TYPE_NONE);
    gtk_stack_set_visible_child(stack_, page);
    gtk_stack_set_transition_type(stack_, GTK_STACK_TRANSITION_TYPE_CROSSFADE);
    if (old != nullptr) gtk_stack_remove(stack_, old);
    if (completion) completion();
    if (onRootShown) onRootShown(root);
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
}

}  // namespace veranto::gtk
