#pragma once

#include <gtk/gtk.h>

#include <unordered_map>

#include "ui/toolkit.h"

namespace veranto::gtk {

// The view layer's toolkit on GTK: text measured with Pango exactly as the view widgets
// draw it (text_layout.h), and layout as ui::FrameLayout computes it, run when a page
// widget is allocated. A layout request marks the page for allocation before the next
// frame. Install it once GTK is running.
class GtkToolkit final : public ui::Toolkit {
 public:
  GtkToolkit();
  ~GtkToolkit() override;
  GtkToolkit(const GtkToolkit&) = delete;
  GtkToolkit& operator=(const GtkToolkit&) = delete;

  // The installed toolkit if it is this kind, else null.
  static GtkToolkit* current();

  ui::Size measureText(const ui::TextMeasureRequest& request) const override;
  void layoutIfNeeded(ui::View& view) override;
  void setNeedsLayout(ui::View& view) override;

  // The page widget that shows the tree under `root` (a screen's or an alert's view).
  void addPage(ui::View& root, GtkWidget* page);
  void removePage(ui::View& root);
  GtkWidget* pageOf(const ui::View& root) const;

  // Lays out the tree under `root` at `width` x `height` (from the page's allocation).
  void layoutPage(ui::View& root, double width, double height);
  // True while a layout pass runs: the frames it sets need no further request.
  bool isLayingOut() const { return layingOut_ > 0; }

 private:
  GtkWidget* measurer_;  // lends its Pango context (the display's font settings)
  std::unordered_map<const ui::View*, GtkWidget*> pages_;
  int layingOut_ = 0;
};

}  // namespace veranto::gtk
