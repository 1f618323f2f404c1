/*
 * Fills a Platform slot by slot, working out file locations from the options on the way. The
 * defaults folder is settled before the permission services are made, because their record's path
 * derives from it. One main queue serves both the platform and those services. They are tied to
 * the system services by a callback, so opening the settings URL presents their window. The last
 * two functions recover concrete GTK types from a finished platform.
 */
#include "backends/gtk/desktop_platform.h"

#include <glib.h>

#include "backends/gtk/desktop_permissions.h"
#include "backends/gtk/glib_debug_log.h"
#include "backends/gtk/glib_main_queue.h"
#include "backends/gtk/gtk_system_services.h"
#include "backends/gtk/gtk_toolkit.h"
#include "backends/gtk/http_client_module.h"
#include "backends/gtk/wall_clock.h"
#include "backends/linux/linux_device.h"
#include "backends/linux/linux_path_monitor.h"
#include "backends/linux/linux_reachability.h"
#include "backends/posix/bundle_file.h"
#include "backends/posix/file_key_value_store.h"
#include "backends/posix/thread_serial_queue.h"

#ifndef VERANTO_INSTALL_DATADIR
#define VERANTO_INSTALL_DATADIR "/usr/share/veranto"
#endif

namespace veranto::gtk {

std::string dataDirectory() {
  // A variable that is set but empty counts as unset.
  if (const char* overridden = g_getenv("VERANTO_DATA_DIR"); overridden && *overridden) {
    return overridden;
  }
  return VERANTO_INSTALL_DATADIR;
}

std::string bundleFilePath(const DesktopPlatformOptions& options) {
  // A given path is used as it stands, with no check that the file exists. With no path and
  // VERANTO_DATA_DIR=/tmp/b, the result is /tmp/b/bundle.json.
  return options.bundlePath.empty() ? dataDirectory() + "/bundle.json" : options.bundlePath;
}

std::shared_ptr<platform::Platform> makeDesktopPlatform(const DesktopPlatformOptions& options,
                                                        std::optional<std::string>* bundleProblem) {
  auto platform = std::make_shared<platform::Platform>();
  auto queue = std::make_shared<GlibMainQueue>();
  queue->setTimeScale(options.timeScale);
  platform->mainQueue = queue;
  platform->clock = std::make_shared<WallClock>();
  platform->notificationCenter = std::make_shared<platform::NotificationCenter>();
  platform->makeSerialQueue = [](const std::string& label) {
    return std::make_shared<posix::ThreadSerialQueue>(label);
  };

  platform->debugLog = std::make_shared<GlibDebugLog>();
  const std::string bundlePath = bundleFilePath(options);
  auto bundle = posix::readBundle(bundlePath);
  if (bundle.problem) {
    VERANTO_DEBUG("bundle %s %s", bundlePath.c_str(), bundle.problem->c_str());
  } else {
    VERANTO_DEBUG("bundle %s: StoreHost %s, version %s, build %s", bundlePath.c_str(),
                  bundle.dictionary.string("StoreHost").value_or("(none)").c_str(),
                  bundle.dictionary.string("CFBundleShortVersionString").value_or("(none)").c_str(),
                  bundle.dictionary.string("CFBundleVersion").value_or("(none)").c_str());
  }
  // Written on success too, as an empty optional, so the caller's variable keeps no problem from
  // an earlier call.
  if (bundleProblem != nullptr) *bundleProblem = bundle.problem;
  // The dictionary is moved out here, so the log lines above have to read it first.
  platform->bundle = std::make_shared<const platform::InfoDictionary>(std::move(bundle.dictionary));

  std::filesystem::path defaults;
  // The in-memory flag wins over a given folder: the path then stays empty.
  if (!options.defaultsInMemory) {
    defaults = options.defaultsFolder.empty() ? posix::FileKeyValueStore::defaultFolder()
                                              : std::filesystem::path(options.defaultsFolder);
  }
  platform->defaults = std::make_shared<posix::FileKeyValueStore>(defaults);
  platform->http = std::make_shared<ModuleHttpClient>(httpClientModulePath());
  platform->makePathMonitor = [] { return std::make_shared<linuxos::LinuxPathMonitor>(); };
  platform->reachability = std::make_shared<linuxos::LinuxReachability>();
  platform->device = std::make_shared<linuxos::LinuxDevice>();
  auto system = std::make_shared<GtkSystemServices>();
  platform->system = system;
  // The permission record lives beside the defaults file (not in it), or in memory with it.
  std::filesystem::path record;
  // Without the guard, an empty path joined to the name would give the relative permissions.json,
  // a file in the working directory.
  if (!options.defaultsInMemory) record = defaults / "permissions.json";
  auto permissions = DesktopPermissionServices::make(queue, record);
  permissions->prompter().setAccentColor(options.accentColor);
  platform->location = permissions->location();
  platform->camera = permissions->camera();
  platform->notifications = permissions->notifications();
  system->openSettingsPage = [permissions] { permissions->settingsWindow().present(); };

  // The toolkit's constructor creates a GtkLabel, which is why GTK must be initialised by now.
  ui::Toolkit::install(std::make_shared<GtkToolkit>());
  return platform;
}

GtkSystemServices* desktopSystemServices(const platform::Platform& platform) {
  // Null when the slot is empty or holds another kind. The platform keeps ownership, so the
  // pointer must not outlive it.
  return dynamic_cast<GtkSystemServices*>(platform.system.get());
}

ModuleHttpClient* desktopHttpClient(const platform::Platform& platform) {
  return dynamic_cast<ModuleHttpClient*>(platform.http.get());
}

}  // namespace veranto::gtk
