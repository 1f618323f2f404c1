#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace veranto::gtk {

// The window chrome of a GNOME app around the phone screens: a header bar with the
// window's title and a primary menu (a button at its end). The screens keep their
// size below it: the window's default height grows by the bar's.
//
//   GMenu* menu = ...;  // "Reload" -> app.reload, ...
//   installHeaderBar(window, G_MENU_MODEL(menu), 390, 844);
//
// Returns the header bar (owned by the window).
GtkWidget* installHeaderBar(GtkWindow* window, GMenuModel* primaryMenu, int contentWidth,
                            int contentHeight);

// The primary menu's popover (null without a header bar): popped up by the bar's button.
GtkPopoverMenu* primaryMenu(GtkWindow* window);

// What the About window says.
struct AboutFacts {
  std::string name;
  std::string version;  // "2.0 (45)": the version and, in brackets, the build
  std::string iconName;
  std::string comments;  // the maker's credit
  struct Link {
    std::string title;
    std::string url;
  };
  std::vector<Link> links;  // the terms, the privacy policy
};

// Shows a GtkAboutDialog over `parent`. Its links open through `openLink` (the app's own
// rule for what opens where) instead of GTK's default handler. Returns the dialog (it
// destroys itself when closed).
GtkAboutDialog* showAboutDialog(GtkWindow* parent, const AboutFacts& facts,
                                std::function<void(const std::string& url)> openLink);

}  // namespace veranto::gtk
