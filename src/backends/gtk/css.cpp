/*
 * Formats colours as CSS text and gives a widget a style provider of its own, which later calls
 * reload instead of adding another.
 */
#include "backends/gtk/css.h"

#include <cstdio>

namespace veranto::gtk {
namespace {
constexpr const char* kProviderKey = "veranto-css";

// Four decimals with trailing zeros cut: 0.5 gives "0.5000", then "0.5". The cut stops at the dot,
// so 10 goes from "10.0000" through "10." to "10" and keeps its own zero.
std::string number(double value) {
  // Not printf("%g"): CSS wants a dot whatever the locale.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text = buffer;
  for (char& c : text)
    if (c == ',') c = '.';
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() || text == "-" ? "0" : text;
}
}  // namespace

std::string cssColor(base::Color color) {
  using base::Color;
  return "rgba(" + std::to_string(Color::byte(color.red)) + "," +
         std::to_string(Color::byte(color.green)) + "," + std::to_string(Color::byte(color.blue)) +
         "," + number(color.alpha) + ")";
}

void setWidgetCss(GtkWidget* widget, const std::string& declarations) {
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), kProviderKey));
  // The first call for this widget: the widget's data takes over the provider's reference and
  // releases it with the widget.
  if (provider == nullptr) {
    provider = gtk_css_provider_new();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_set_data_full(G_OBJECT(widget), kProviderKey, provider, g_object_unref);
  }
  const std::string sheet = "* {" + declarations + "}";
  // Loading replaces the provider's earlier rules, so declarations do not add up across calls.
  gtk_css_provider_load_from_data(provider, sheet.c_str(), -1);
}

}  // namespace veranto::gtk
