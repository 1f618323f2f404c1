#include "backends/gtk/window_chrome.h"

#include <memory>

namespace veranto::gtk {

GtkWidget* installHeaderBar(GtkWindow* window, GMenuModel* primaryMenu, int contentWidth,
                            int contentHeight) {
  GtkWidget* bar = gtk_header_bar_new();
  GtkWidget* button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), primaryMenu);
  gtk_menu_button_set_primary(GTK_MENU_BUTTON(button), TRUE);  // F10 opens it
  gtk_widget_set_tooltip_text(button, "Main Menu");
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, "Main Menu",
                                 -1);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  gtk_window_set_titlebar(window, bar);
  int barHeight = 0;
  gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, contentWidth, nullptr, &barHeight, nullptr,
                     nullptr);
  gtk_window_set_default_size(window, contentWidth, contentHeight + barHeight);
  return bar;
}

GtkMenuButton* primaryMenuButton(GtkWindow* window) {
  GtkWidget* bar = gtk_window_get_titlebar(window);
  if (bar == nullptr) return nullptr;
  // The bar's only menu button; the header bar keeps its packed children in boxes.
  std::function<GtkWidget*(GtkWidget*)> find = [&](GtkWidget* widget) -> GtkWidget* {
    if (GTK_IS_MENU_BUTTON(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      if (GtkWidget* found = find(child)) return found;
    }
    return nullptr;
  };
  GtkWidget* button = find(bar);
  return button ? GTK_MENU_BUTTON(button) : nullptr;
}

namespace {
using LinkOpener = std::function<void(const std::string&)>;

gboolean onActivateLink(GtkAboutDialog*, gchar* uri, gpointer data) {
  if (uri != nullptr) (*static_cast<LinkOpener*>(data))(uri);
  return TRUE;  // handled: GTK opens nothing itself
}
}  // namespace

GtkAboutDialog* showAboutDialog(GtkWindow* parent, const AboutFacts& facts,
                                std::function<void(const std::string& url)> openLink) {
  auto* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  gtk_about_dialog_set_program_name(dialog, facts.name.c_str());
  gtk_about_dialog_set_version(dialog, facts.version.c_str());
  gtk_about_dialog_set_logo_icon_name(dialog, facts.iconName.c_str());
  gtk_about_dialog_set_comments(dialog, facts.comments.c_str());
  if (!facts.links.empty()) {
    // "Title url" entries: the dialog shows each title as a link to its URL.
    std::vector<std::string> entries;
    for (const auto& link : facts.links)
      entries.push_back(link.title + " " + link.url);
    std::vector<const char*> pointers;
    for (const auto& entry : entries)
      pointers.push_back(entry.c_str());
    pointers.push_back(nullptr);
    gtk_about_dialog_add_credit_section(dialog, "Legal", pointers.data());
    gtk_about_dialog_set_website(dialog, facts.links.front().url.c_str());
    gtk_about_dialog_set_website_label(dialog, facts.links.front().title.c_str());
  }
  g_signal_connect_data(
      dialog, "activate-link", G_CALLBACK(onActivateLink), new LinkOpener(std::move(openLink)),
      [](gpointer data, GClosure*) { delete static_cast<LinkOpener*>(data); }, GConnectFlags{});
  gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
  if (parent != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  }
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

}  // namespace veranto::gtk
