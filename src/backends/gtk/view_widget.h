#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "ui/view.h"

G_BEGIN_DECLS
#define VERANTO_TYPE_VIEW_WIDGET (veranto_view_widget_get_type())
G_DECLARE_FINAL_TYPE(VerantoViewWidget, veranto_view_widget, VERANTO, VIEW_WIDGET, GtkWidget)
#define VERANTO_TYPE_VIEW_BUTTON (veranto_view_button_get_type())
G_DECLARE_FINAL_TYPE(VerantoViewButton, veranto_view_button, VERANTO, VIEW_BUTTON, GtkButton)
G_END_DECLS

namespace veranto::gtk {

class Renderer;

// What a view widget draws and how it takes input, by the kind of its view.
enum class WidgetKind {
  plain,     // a container: style and subviews
  label,     // ui::Label: its text, in a GtkLabel
  image,     // ui::ImageView: an asset or a symbol
  button,    // ui::Button: a GtkButton with its title drawn above its subviews
  control,   // ui::Control: a GtkButton; clicks and keys become its events
  scroll,    // ui::ScrollView: its content view scrolls in a GtkScrolledWindow
  gradient,  // ui::GradientView: a linear gradient over its bounds
  webSlot,   // ui::WebViewSlot: the engine's own widget fills it
};

// The widget of one ui::View: it draws the view's style (shadow, background or gradient,
// per-corner radius, clipping, border) and content with GtkSnapshot (view_painting.h),
// places its subviews' widgets at their frames and turns input into the view's events.
// Where GTK has the widget, it is GTK's: a control's widget is a GtkButton (clicks, Space
// and Enter, the "click" action of assistive technology), a label's text a GtkLabel
// (view_text.h). Roles, labels and states come from the view (view_accessibility.h).
//
// It holds its view weakly; `renderer` is the page's (the page widget owns it).
GtkWidget* newViewWidget(const std::shared_ptr<ui::View>& view, Renderer* renderer);

WidgetKind widgetKind(GtkWidget* widget);
// The view behind a widget of ours (null for other widgets, or once the view is gone).
ui::View* widgetView(GtkWidget* widget);

// The page root: its allocation lays the view tree out (ui::FrameLayout) at its size.
void markPageRoot(GtkWidget* widget);

// Where the widgets of `view`'s subviews go: the widget itself, or for a scroll view's
// content the viewport's child slot (see setScrollContent).
void setScrollContent(GtkWidget* scrollWidget, GtkWidget* content);
GtkWidget* scrollContent(GtkWidget* scrollWidget);

// Property changes, applied at once.
void refreshStyle(GtkWidget* widget);    // queue a redraw
void refreshContent(GtkWidget* widget);  // text, title, image: drop caches, redraw
void refreshOpacity(GtkWidget* widget, bool animate, double duration);
void refreshInteraction(GtkWidget* widget);  // user interaction, enabled, hidden
void refreshScrollPolicy(GtkWidget* widget);
void refreshWebContent(GtkWidget* widget);
void frameChanged(GtkWidget* widget);

}  // namespace veranto::gtk
