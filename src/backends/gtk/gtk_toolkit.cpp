/*
 * Measures text through Pango and lays out whole view trees. A request on a view climbs to its
 * topmost ancestor, whose address is the key to its page widget. With a page, the widget's size
 * drives the layout and a new allocation is queued; without one, the tree is laid out in its own
 * frame. A shared counter marks running passes, so requests made during them queue nothing.
 */
#include "backends/gtk/gtk_toolkit.h"

#include "backends/gtk/text_layout.h"
#include "ui/frame_layout.h"
#include "ui/window.h"

namespace veranto::gtk {

// A new label's reference is floating; sinking it makes it ours, to be released in the destructor.
GtkToolkit::GtkToolkit() : measurer_(GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr)))) {}

GtkToolkit::~GtkToolkit() {
  g_object_unref(measurer_);
}

GtkToolkit* GtkToolkit::current() {
  return dynamic_cast<GtkToolkit*>(ui::Toolkit::current());
}

ui::Size GtkToolkit::measureText(const ui::TextMeasureRequest& request) const {
  if (request.text.empty()) return {0, 0};
  TextSpec spec;
  spec.text = std::string(request.text);
  spec.font = request.font;
  spec.kern = request.kern;
  spec.lineSpacing = request.lineSpacing;
  spec.numberOfLines = request.numberOfLines;
  spec.maxWidth = request.maxWidth;
  spec.lineBreakMode = ui::LineBreakMode::truncateTail;
  PangoLayout* layout = makeTextLayout(gtk_widget_get_pango_context(measurer_), spec);
  double width = 0, height = 0;
  textLayoutSize(layout, request.numberOfLines, &width, &height);
  g_object_unref(layout);
  // The measured width may exceed the limit: 100.4 against 100 is reported as 100. A limit of zero
  // or less clamps nothing.
  if (request.maxWidth > 0) width = std::min(width, request.maxWidth);
  return {width, height};
}

void GtkToolkit::addPage(ui::View& root, GtkWidget* page) {
  // The map owns neither side, so an entry must be removed before its view or widget is destroyed.
  pages_[&root] = page;
}

void GtkToolkit::removePage(ui::View& root) {
  pages_.erase(&root);
}

GtkWidget* GtkToolkit::pageOf(const ui::View& root) const {
  auto it = pages_.find(&root);
  return it == pages_.end() ? nullptr : it->second;
}

namespace {
ui::View& topOf(ui::View& view) {
  ui::View* top = &view;
  while (top->superview() != nullptr)
    top = top->superview();
  return *top;
}
}  // namespace

void GtkToolkit::layoutPage(ui::View& root, double width, double height) {
  // A counter rather than a flag, because passes can nest: when an inner one drops it from 2 to 1,
  // the outer still counts as running.
  ++layingOut_;
  // The window's root view follows the window's size.
  if (ui::Window* window = root.window();
      window != nullptr && window->rootViewController() &&
      window->rootViewController()->viewIfLoaded().get() == &root) {
    if (window->size() != ui::Size{width, height}) window->setSize({width, height});
  }
  ui::FrameLayout::layout(root, ui::Rect(0, 0, width, height), root.safeAreaInsets());
  --layingOut_;
}

void GtkToolkit::layoutIfNeeded(ui::View& view) {
  ui::View& top = topOf(view);
  ui::Rect frame = top.frame();
  if (GtkWidget* page = pageOf(top)) {
    const int w = gtk_widget_get_width(page);
    const int h = gtk_widget_get_height(page);
    // A page not yet allocated reports 0 x 0, so the view's own frame size stands in.
    if (w > 0 && h > 0) frame = ui::Rect(0, 0, w, h);
    layoutPage(top, frame.width(), frame.height());
    gtk_widget_queue_allocate(page);
    return;
  }
  // Not on screen: a view outside any window keeps its frame, or takes its fitting size.
  if (top.window() == nullptr && frame.width() <= 0 && frame.height() <= 0) {
    // Reached only when both dimensions are unset: a 0 x 50 frame is kept as it is.
    ui::Size size = ui::FrameLayout::fittingSize(top);
    frame = ui::Rect(frame.x(), frame.y(), size.width, size.height);
  }
  ++layingOut_;
  ui::FrameLayout::layout(top, frame, top.safeAreaInsets());
  --layingOut_;
}

void GtkToolkit::setNeedsLayout(ui::View& view) {
  if (isLayingOut()) return;  // the running pass places everything anyway
  if (GtkWidget* page = pageOf(topOf(view))) gtk_widget_queue_allocate(page);
}

}  // namespace veranto::gtk
