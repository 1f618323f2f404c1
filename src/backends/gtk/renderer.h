#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <unordered_map>

#include "ui/view.h"

namespace veranto::gtk {

// Mirrors one view tree (a screen's view, or an alert's) as GTK widgets and keeps them
// in step: it is the tree's ui::ViewObserver, so every change (style, text, alpha,
// hidden, enabled, subviews added or removed, frames) reaches the widgets at once.
// Alpha changes made inside ui::animate() fade over the animation's duration.
//
//   GtkWidget* page = Renderer::makePage(controller->view());  // floating; owns the renderer
//   gtk_stack_add_child(stack, page);
class Renderer final : public ui::ViewObserver, public std::enable_shared_from_this<Renderer> {
 public:
  // A page widget showing `root` and everything under it, laid out at the page's size.
  static GtkWidget* makePage(const std::shared_ptr<ui::View>& root);
  // The renderer of a page made above (null for any other widget).
  static Renderer* ofPage(GtkWidget* page);

  Renderer() = default;
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The widget that shows `view`, if the view is in this renderer's tree.
  GtkWidget* widgetFor(const ui::View& view) const;
  GtkWidget* page() const { return page_; }

  void viewDidChange(ui::View& view, ui::ViewProperty property) override;
  void viewDidAddSubview(ui::View& parent, ui::View& child) override;
  void viewWillRemoveSubview(ui::View& parent, ui::View& child) override;

  // A widget of this renderer is being disposed.
  void widgetGone(GtkWidget* widget);

 private:
  GtkWidget* build(ui::View& view);
  void place(ui::View& parent, ui::View& child, GtkWidget* childWidget);
  void forget(ui::View& view);

  std::weak_ptr<ui::View> root_;
  GtkWidget* page_ = nullptr;
  std::unordered_map<const ui::View*, GtkWidget*> widgets_;
};

}  // namespace veranto::gtk
