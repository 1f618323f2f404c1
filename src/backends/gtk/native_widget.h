#pragma once

#include <gtk/gtk.h>

namespace veranto::gtk {

// Implemented by backend objects that are drawn by a GTK widget of their own (the WebKit
// web view engine). The renderer asks a ui::WebViewSlot's engine view for it:
//
//   auto engine = std::static_pointer_cast<platform::WebViewEngine>(slot.engineView());
//   if (auto* native = dynamic_cast<NativeWidget*>(engine.get())) place(native->widget());
class NativeWidget {
 public:
  virtual ~NativeWidget() = default;
  // Owned by the implementing object; valid for its lifetime.
  virtual GtkWidget* widget() = 0;
};

}  // namespace veranto::gtk
