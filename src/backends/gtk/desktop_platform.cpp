#include "backends/gtk/desktop_platform.h"

#include <glib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "backends/gtk/glib_main_queue.h"
#include "backends/gtk/gtk_system_services.h"
#include "backends/gtk/standin_services.h"
#include "backends/gtk/wall_clock.h"
#include "backends/posix/thread_serial_queue.h"

#ifndef VERANTO_INSTALL_DATADIR
#define VERANTO_INSTALL_DATADIR "/usr/share/veranto"
#endif
#ifndef VERANTO_BUILD_DATADIR
#define VERANTO_BUILD_DATADIR ""
#endif

namespace veranto::gtk {
namespace {
bool fileExists(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}
}  // namespace

std::string dataDirectory() {
  if (const char* overridden = g_getenv("VERANTO_DATA_DIR"); overridden && *overridden) {
    return overridden;
  }
  const std::string installed = VERANTO_INSTALL_DATADIR;
  const std::string buildTree = VERANTO_BUILD_DATADIR;
  if (fileExists(installed + "/bundle.json") || buildTree.empty()) return installed;
  return buildTree;
}

std::shared_ptr<const platform::InfoDictionary> loadBundleFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  nlohmann::json json = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return nullptr;
  auto bundle = std::make_shared<platform::InfoDictionary>();
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) {
      bundle->values[key] = value.get<std::string>();
    } else if (value.is_boolean()) {
      bundle->values[key] = value.get<bool>();
    } else if (value.is_number_integer()) {
      bundle->values[key] = value.get<std::int64_t>();
    } else if (value.is_number()) {
      bundle->values[key] = value.get<double>();
    }
  }
  return bundle;
}

std::shared_ptr<platform::Platform> makeDesktopPlatform(const DesktopPlatformOptions& options) {
  auto platform = std::make_shared<platform::Platform>();
  auto queue = std::make_shared<GlibMainQueue>();
  platform->mainQueue = queue;
  platform->clock = std::make_shared<WallClock>();
  platform->notificationCenter = std::make_shared<platform::NotificationCenter>();
  platform->makeSerialQueue = [](const std::string& label) {
    return std::make_shared<posix::ThreadSerialQueue>(label);
  };

  const std::string bundlePath =
      options.bundlePath.empty() ? dataDirectory() + "/bundle.json" : options.bundlePath;
  platform->bundle = loadBundleFile(bundlePath);

  platform->defaults = std::make_shared<standin::MemoryDefaults>();
  platform->http = std::make_shared<standin::NoHttpClient>();
  platform->makePathMonitor = [] { return std::make_shared<standin::RouteTablePathMonitor>(); };
  platform->reachability = std::make_shared<standin::RouteTableReachability>();
  platform->device = std::make_shared<standin::BasicDevice>();
  platform->location = std::make_shared<standin::AllowingLocationServices>(queue);
  platform->camera = std::make_shared<standin::AllowingCamera>(queue);
  platform->notifications = std::make_shared<standin::AllowingNotifications>(queue);
  platform->system = std::make_shared<GtkSystemServices>();
  return platform;
}

GtkSystemServices* desktopSystemServices(const platform::Platform& platform) {
  return dynamic_cast<GtkSystemServices*>(platform.system.get());
}

}  // namespace veranto::gtk
