/*
 * Builds a GTK widget for each view of a tree and applies later changes of the views to those
 * widgets. The map from view to widget is the shared state: building fills it, every notification
 * looks its widget up there, and views that leave the tree are dropped from it. The page widget
 * owns its renderer through object data, while the renderer holds the root view only weakly.
 * Adding a view builds its whole subtree and then places it under the parent's widget, so a parent
 * has to be in the map before its children are placed.
 */
#include "backends/gtk/renderer.h"

#include "backends/gtk/gtk_toolkit.h"
#include "backends/gtk/view_accessibility.h"
#include "backends/gtk/view_widget.h"
#include "ui/animation.h"
#include "ui/scroll_view.h"

namespace veranto::gtk {
namespace {
constexpr const char* kRendererKey = "veranto-renderer";

struct PageData {
  std::shared_ptr<Renderer> renderer;
};
}  // namespace

GtkWidget* Renderer::makePage(const std::shared_ptr<ui::View>& root) {
  auto renderer = std::make_shared<Renderer>();
  renderer->root_ = root;
  GtkWidget* page = renderer->build(*root);
  renderer->page_ = page;
  markPageRoot(page);
  root->setObserver(renderer);
  if (auto* toolkit = GtkToolkit::current()) toolkit->addPage(*root, page);
  // The page's data holds a strong reference, so the renderer outlives this function and is
  // released when the page is finalised. The raw page_ pointer adds no reference back, which would
  // keep both alive for good.
  g_object_set_data_full(G_OBJECT(page), kRendererKey, new PageData{renderer},
                         [](gpointer data) { delete static_cast<PageData*>(data); });
  return page;
}

Renderer* Renderer::ofPage(GtkWidget* page) {
  auto* data = static_cast<PageData*>(g_object_get_data(G_OBJECT(page), kRendererKey));
  return data ? data->renderer.get() : nullptr;
}

Renderer::~Renderer() {
  if (auto root = root_.lock()) {
    // The toolkit may by now list another page for the same root; only an entry that still names
    // this page is removed.
    if (auto* toolkit = GtkToolkit::current(); toolkit && toolkit->pageOf(*root) == page_) {
      toolkit->removePage(*root);
    }
  }
}

GtkWidget* Renderer::widgetFor(const ui::View& view) const {
  auto it = widgets_.find(&view);
  return it == widgets_.end() ? nullptr : it->second;
}

GtkWidget* Renderer::build(ui::View& view) {
  GtkWidget* widget = newViewWidget(view.shared_from_this(), this);
  // Entered before the children are built, because place() finds the parent's widget through this
  // map and would otherwise throw every child away.
  widgets_[&view] = widget;
  for (const auto& child : view.subviews())
    place(view, *child, build(*child));
  return widget;
}

void Renderer::place(ui::View& parent, ui::View& child, GtkWidget* childWidget) {
  GtkWidget* parentWidget = widgetFor(parent);
  if (parentWidget == nullptr) {
    // Nobody took the new widget: sinking its floating reference and then dropping it destroys it
    // instead of leaking it.
    g_object_ref_sink(childWidget);
    g_object_unref(childWidget);
    return;
  }
  auto* scroll = dynamic_cast<ui::ScrollView*>(&parent);
  if (scroll != nullptr && scroll->contentView().get() == &child) {
    setScrollContent(parentWidget, childWidget);
    return;
  }
  // Stacking order is subview order: after the widget of the nearest earlier subview, or
  // above the widget's own parts (scroll machinery, web view) when it is the first.
  GtkWidget* previous = nullptr;
  // With subviews a, b, c and b being added, the loop stops at b and leaves a's widget as
  // previous, so b lands between a and c. The parent check passes over siblings whose widget sits
  // elsewhere, since GTK needs previous to be a child of parentWidget.
  const auto& siblings = parent.subviews();
  for (std::size_t i = 0; i < siblings.size() && siblings[i].get() != &child; ++i) {
    GtkWidget* w = widgetFor(*siblings[i]);
    if (w != nullptr && gtk_widget_get_parent(w) == parentWidget) previous = w;
  }
  if (previous == nullptr) {
    for (GtkWidget* c = gtk_widget_get_first_child(parentWidget); c;
         c = gtk_widget_get_next_sibling(c)) {
      if (widgetView(c) == nullptr) previous = c;
    }
  }
  // A null previous makes the widget the first child, at the bottom of the stack.
  gtk_widget_insert_after(childWidget, parentWidget, previous);
}

// The keys are raw view pointers, so the whole subtree has to go: an entry left behind could later
// match a new view at the same address and return a dead widget.
void Renderer::forget(ui::View& view) {
  widgets_.erase(&view);
  for (const auto& child : view.subviews())
    forget(*child);
}

// Matches by widget rather than by view: after a move the view's entry already names a new widget,
// and the late disposal of the old one must not erase it.
void Renderer::widgetGone(GtkWidget* widget) {
  std::erase_if(widgets_, [widget](const auto& entry) { return entry.second == widget; });
}

void Renderer::viewDidAddSubview(ui::View& parent, ui::View& child) {
  if (widgetFor(parent) == nullptr) return;
  if (GtkWidget* existing = widgetFor(child)) {
    // Moved within the tree: start afresh.
    forget(child);
    if (GtkWidget* p = gtk_widget_get_parent(existing)) {
      // A viewport keeps its own pointer to its child, so the child is taken out through the
      // viewport; a bare unparent would leave that pointer stale.
      if (GTK_IS_VIEWPORT(p)) {
        gtk_viewport_set_child(GTK_VIEWPORT(p), nullptr);
      } else {
        gtk_widget_unparent(existing);
      }
    }
  }
  place(parent, child, build(child));
  if (GtkWidget* parentWidget = widgetFor(parent)) gtk_widget_queue_allocate(parentWidget);
}

void Renderer::viewWillRemoveSubview(ui::View& parent, ui::View& child) {
  // Looked up before forget(), which erases the entry.
  GtkWidget* widget = widgetFor(child);
  forget(child);
  if (widget == nullptr) return;
  GtkWidget* parentWidget = gtk_widget_get_parent(widget);
  if (parentWidget == nullptr) return;
  if (GTK_IS_VIEWPORT(parentWidget)) {
    gtk_viewport_set_child(GTK_VIEWPORT(parentWidget), nullptr);
  } else {
    gtk_widget_unparent(widget);
  }
  // Asks for the parent view's widget instead of using parentWidget, which can be the viewport in
  // between.
  if (GtkWidget* w = widgetFor(parent)) gtk_widget_queue_draw(w);
}

void Renderer::viewDidChange(ui::View& view, ui::ViewProperty property) {
  GtkWidget* widget = widgetFor(view);
  if (widget == nullptr) return;
  using P = ui::ViewProperty;
  switch (property) {
    case P::backgroundColor:
    case P::cornerRadius:
    case P::border:
    case P::shadow:
    case P::clipsToBounds:
    case P::gradient:
      refreshStyle(widget);
      break;
    case P::alpha: {
      const ui::AnimationContext* animation = ui::currentAnimation();
      refreshOpacity(widget, animation != nullptr, animation ? animation->duration : 0);
      break;
    }
    case P::hidden:
    case P::userInteraction:
    case P::enabled:
      refreshInteraction(widget);
      refreshStyle(widget);
      // The accessible name of a control lists only what is shown.
      for (GtkWidget* w = widget; w != nullptr; w = gtk_widget_get_parent(w))
        refreshAccessibility(w);
      break;
    case P::text:
    case P::textStyle:
    case P::image:
    case P::title:
      refreshContent(widget);
      // Ancestors can take their accessible name from this content, so each is refreshed. The walk
      // runs past the page to the topmost widget, so refreshAccessibility() also receives widgets
      // that show no view.
      for (GtkWidget* w = gtk_widget_get_parent(widget); w != nullptr; w = gtk_widget_get_parent(w))
        refreshAccessibility(w);
      break;
    case P::accessibility:
      refreshAccessibility(widget);
      break;
    case P::scroll:
      refreshScrollPolicy(widget);
      break;
    case P::webContent:
      refreshWebContent(widget);
      break;
    case P::frame:
      frameChanged(widget);
      break;
    case P::layout:
    case P::priorities:
    case P::stack:
    case P::tag:
    case P::interfaceStyle:
    case P::gestures:
      break;
  }
}

}  // namespace veranto::gtk
