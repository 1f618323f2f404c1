#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/gtk/app_settings_window.h"
#include "backends/gtk/permission_prompt.h"
#include "backends/gtk/permission_record.h"
#include "base/main_queue.h"
#include "platform/permissions.h"
#include "platform/platform.h"

namespace veranto::gtk {

// The desktop's location, camera and notification services, standing in for the phone's:
// a system-style prompt for each question not yet answered, the answers in the permission
// record (permission_record.h), and the app's Settings page (app_settings_window.h), where
// the user changes them later.
//
//   auto permissions = DesktopPermissionServices::make(queue, recordPath);
//   platform->location = permissions->location();
//   platform->camera = permissions->camera();
//   platform->notifications = permissions->notifications();
//   system->openSettingsPage = [permissions] { permissions->settingsWindow().present(); };
//
// As the ports promise: statuses are read synchronously; camera and notification answers
// are called back on a worker thread; a location manager reports an authorisation change
// on a later turn of the main loop when its delegate is set, and again at every change of
// its status or of the location-services switch. Main thread otherwise.
class DesktopPermissionServices {
 public:
  // An empty `recordPath` keeps the answers in memory only.
  static std::shared_ptr<DesktopPermissionServices> make(std::shared_ptr<base::MainQueue> mainQueue,
                                                         std::filesystem::path recordPath);
  struct Passkey {};
  DesktopPermissionServices(Passkey, std::shared_ptr<base::MainQueue> mainQueue,
                            std::filesystem::path recordPath);
  ~DesktopPermissionServices();
  DesktopPermissionServices(const DesktopPermissionServices&) = delete;
  DesktopPermissionServices& operator=(const DesktopPermissionServices&) = delete;

  const std::shared_ptr<platform::LocationServices>& location() const { return location_; }
  const std::shared_ptr<platform::CameraAuthorization>& camera() const { return camera_; }
  const std::shared_ptr<platform::NotificationAuthorization>& notifications() const {
    return notifications_;
  }

  PermissionRecord& record();
  PermissionPrompter& prompter();
  AppSettingsWindow& settingsWindow();

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<platform::LocationServices> location_;
  std::shared_ptr<platform::CameraAuthorization> camera_;
  std::shared_ptr<platform::NotificationAuthorization> notifications_;
};

// The services behind a desktop platform's permission ports; null on other platforms.
std::shared_ptr<DesktopPermissionServices> desktopPermissionServices(
    const platform::Platform& platform);

// Runs `work` on one of GLib's worker threads.
void runOnWorkerThread(std::function<void()> work);

}  // namespace veranto::gtk
