#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/main_queue.h"
#include "platform/device.h"
#include "platform/http_client.h"
#include "platform/info_dictionary.h"
#include "platform/key_value_store.h"
#include "platform/notification_center.h"
#include "platform/path_monitor.h"
#include "platform/permissions.h"
#include "platform/reachability.h"
#include "platform/serial_queue.h"
#include "platform/system_services.h"
#include "platform/web_view_engine.h"

// Stands for: the set of operating-system services a backend installs.

namespace veranto::platform {

class DebugLog;

// Everything the shell needs from an operating system, installed once at start (or per
// test) and reached by the singletons through Platform::current().
struct Platform {
  std::shared_ptr<base::MainQueue> mainQueue;
  std::shared_ptr<base::Clock> clock;
  std::shared_ptr<KeyValueStore> defaults;
  std::shared_ptr<NotificationCenter> notificationCenter;
  std::function<std::shared_ptr<SerialQueue>(const std::string& label)> makeSerialQueue;
  std::function<std::shared_ptr<PathMonitor>()> makePathMonitor;
  std::shared_ptr<Reachability> reachability;
  std::shared_ptr<HttpClient> http;
  // The main bundle's information dictionary; null when the bundle has none.
  std::shared_ptr<const InfoDictionary> bundle;
  std::shared_ptr<Device> device;
  std::shared_ptr<SystemServices> system;
  std::shared_ptr<LocationServices> location;
  std::shared_ptr<CameraAuthorization> camera;
  std::shared_ptr<NotificationAuthorization> notifications;
  // Makes a web view; unset on a platform without one.
  std::function<std::shared_ptr<WebViewEngine>()> makeWebView;
  // The app's word that the next screen shows a web view: the platform may start its web
  // engine early, and runs `prepare` (when given) on the main thread once makeWebView can
  // make one. The web view `prepare` returns, if any, was made ahead of the screen that
  // will show it: the platform may let it draw out of sight until the next screen comes
  // on (a screen that shows it takes it; otherwise it is let go then). Unset on a platform
  // with nothing to start early.
  using PrepareWebView = std::function<std::shared_ptr<WebViewEngine>()>;
  std::function<void(PrepareWebView prepare)> expectWebView;
  // Diagnostics for developers (platform/debug_log.h); none: nothing is written.
  std::shared_ptr<DebugLog> debugLog;

  static Platform& current();
  static bool isInstalled();
  static void install(std::shared_ptr<Platform> platform);
};

}  // namespace veranto::platform
