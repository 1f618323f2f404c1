#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "backends/gtk/permission_record.h"
#include "platform/observation.h"

namespace veranto::gtk {

// The app's own page in the desktop's settings (what the settings URL opens): a window
// listing Location, Camera and Notifications with their current state and a switch each,
// and the app's own location-services switch. A switch turned on grants, turned off
// denies; the page follows the record while it is open (a prompt answered meanwhile shows
// at once). Closing it returns to the app.
//
//   AppSettingsWindow settings(record);
//   settings.onClosed = [] { ... the app becomes active again ... };
//   settings.present();
class AppSettingsWindow {
 public:
  // `record` outlives the page.
  explicit AppSettingsWindow(PermissionRecord& record);
  ~AppSettingsWindow();
  AppSettingsWindow(const AppSettingsWindow&) = delete;
  AppSettingsWindow& operator=(const AppSettingsWindow&) = delete;

  // Shows the page (or brings it forward when it is open).
  void present();
  // Closes it as the user would.
  void close();
  bool isOpen() const { return window_ != nullptr; }
  GtkWindow* window() const { return window_; }

  // When the page opens (the app leaves the foreground) and when it has closed (the app
  // returns to it).
  std::function<void()> onOpened;
  std::function<void()> onClosed;

  // For tests and for assistive technology: the row's switch and state text.
  GtkSwitch* permissionSwitch(DesktopPermission kind) const;
  GtkSwitch* locationServicesSwitch() const { return servicesSwitch_; }
  std::string stateText(DesktopPermission kind) const;

  static std::string stateTextFor(PermissionAnswer answer, bool locationServicesOff);

 private:
  struct Row {
    GtkWidget* state = nullptr;
    GtkWidget* toggle = nullptr;
  };
  void build();
  void refresh();
  GtkWidget* makeRow(const char* title, Row& row, const char* subtitle = nullptr);
  static gboolean onSwitch(GtkSwitch* toggle, gboolean state, gpointer self);
  static gboolean onCloseRequest(GtkWindow*, gpointer self);

  PermissionRecord& record_;
  GtkWindow* window_ = nullptr;  // one strong reference while open
  Row rows_[3];
  Row services_;
  GtkSwitch* servicesSwitch_ = nullptr;
  bool refreshing_ = false;
  platform::Observation recordObservation_;
};

}  // namespace veranto::gtk
