#pragma once

// What the parts of a view widget share (view_widget.cpp and the view_*.cpp beside it):
// the state behind each widget and the way from a widget to it. Not for other files.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "backends/gtk/view_widget.h"
#include "ui/view.h"

namespace veranto::gtk {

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

  // A label's text: a GtkLabel child (see view_text.h).
  GtkWidget* text = nullptr;
  double textWidth = 0;  // the text's own width, unbroken
  int textLines = 0;     // and its lines so
  double textLift = 0;   // how far the GtkLabel sits above the text area (line spacing)

  PangoLayout* title = nullptr;  // a button's title at titleWidth
  double titleWidth = -1;
  double titleOffset = 0;  // where a title narrower than the button starts
  GtkIconPaintable* icon = nullptr;
  std::string iconKey;

  guint tick = 0;
  double fromOpacity = 1;
  double toOpacity = 1;
  gint64 start = -1;
  double duration = 0;

  void dropTitle() {
    if (title) g_object_unref(title);
    title = nullptr;
    titleWidth = -1;
  }
  void dropIcon() {
    if (icon) g_object_unref(icon);
    icon = nullptr;
    iconKey.clear();
  }
};

// The state of one of our widgets (a view widget or a view button), null for others.
ViewWidgetState* stateOf(GtkWidget* widget);
std::shared_ptr<ui::View> viewOf(GtkWidget* widget);

inline bool isControl(WidgetKind kind) {
  return kind == WidgetKind::button || kind == WidgetKind::control;
}

}  // namespace veranto::gtk
