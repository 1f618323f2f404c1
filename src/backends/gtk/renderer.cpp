#include "backends/gtk/renderer.h"

#include "backends/gtk/css.h"

namespace veranto::gtk {

GtkWidget* Renderer::render(const std::shared_ptr<ui::View>& view) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_hexpand(box, TRUE);
  gtk_widget_set_vexpand(box, TRUE);
  if (view) {
    setWidgetCss(box, "background-color:" + cssColor(view->backgroundColor) + ";");
    gtk_widget_set_opacity(box, view->alpha);
    gtk_widget_set_visible(box, !view->isHidden);
    for (const auto& child : view->subviews())
      gtk_box_append(GTK_BOX(box), render(child));
  }
  return box;
}

}  // namespace veranto::gtk
