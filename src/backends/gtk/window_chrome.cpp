#include "backends/gtk/window_chrome.h"

#include <memory>

namespace veranto::gtk {

namespace {
constexpr const char* kPrimaryMenuKey = "veranto-primary-menu";
}  // namespace

GtkWidget* installHeaderBar(GtkWindow* window, GMenuModel* primaryMenu, int contentWidth,
                            int contentHeight) {
  GtkWidget* bar = gtk_header_bar_new();
  // A plain button that pops the menu up: GTK 4.8's menu button shows assistive technology
  // a push button without a click action.
  GtkWidget* button = gtk_button_new_from_icon_name("open-menu-symbolic");
  gtk_widget_set_tooltip_text(button, "Main Menu");
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, "Main Menu",
                                 GTK_ACCESSIBLE_PROPERTY_HAS_POPUP, TRUE, -1);
  GtkWidget* popover = gtk_popover_menu_new_from_model(primaryMenu);
  gtk_widget_set_parent(popover, button);
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(gtk_popover_popup), popover);
  // The popover is the button's child outside its layout: it goes with the button.
  g_signal_connect(button, "destroy", G_CALLBACK(+[](GtkWidget* self, gpointer menu) {
                     if (gtk_widget_get_parent(GTK_WIDGET(menu)) == self)
                       gtk_widget_unparent(GTK_WIDGET(menu));
                   }),
                   popover);
  g_object_set_data(G_OBJECT(window), kPrimaryMenuKey, popover);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  gtk_window_set_titlebar(window, bar);
  // The default size counts the bar and the window's own frame (without a compositor GTK
  // draws a solid one inside the window): measured on the realised window, with the
  // content held at its size for the measure.
  GtkWidget* content = gtk_window_get_child(window);
  int minWidth = -1;
  int minHeight = -1;
  if (content != nullptr) {
    gtk_widget_get_size_request(content, &minWidth, &minHeight);
    gtk_widget_set_size_request(content, contentWidth, contentHeight);
  }
  gtk_widget_realize(GTK_WIDGET(window));
  int width = 0;
  int height = 0;
  gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_HORIZONTAL, -1, &width, nullptr, nullptr,
                     nullptr);
  gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_VERTICAL, width, &height, nullptr, nullptr,
                     nullptr);
  if (content != nullptr) gtk_widget_set_size_request(content, minWidth, minHeight);
  gtk_window_set_default_size(window, width, height);
  return bar;
}

GtkPopoverMenu* primaryMenu(GtkWindow* window) {
  if (gtk_window_get_titlebar(window) == nullptr) return nullptr;
  return static_cast<GtkPopoverMenu*>(g_object_get_data(G_OBJECT(window), kPrimaryMenuKey));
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
    // One of the app's windows: its keys (Ctrl+W, Ctrl+Q) work here too.
    gtk_window_set_application(GTK_WINDOW(dialog), gtk_window_get_application(parent));
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  }
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

}  // namespace veranto::gtk
