#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/color.h"
#include "platform/platform.h"

namespace veranto::gtk {

class GtkSystemServices;
class ModuleHttpClient;

struct DesktopPlatformOptions {
  // The bundle file; empty: bundle.json in the app's data folder.
  std::string bundlePath;
  // The defaults store's folder; empty: $XDG_CONFIG_HOME/veranto. Tests give a folder of
  // their own so that nothing touches the user's.
  std::string defaultsFolder;
  // Defaults in memory only (tests that need no file).
  bool defaultsInMemory = false;
  // The app's accent colour, for the permission prompts' buttons (GTK's look without one).
  std::optional<base::Color> accentColor;
  // The main queue's delays last this many times as long (GlibMainQueue::setTimeScale):
  // 1 but in the app's own tests.
  double timeScale = 1;
};

// The app's data folder: $VERANTO_DATA_DIR when set (runs from a build tree set it to
// <build>/share/veranto), else the installed one, <datadir>/veranto. The executable holds
// no other folder: an installed app reads only what was installed with it.
std::string dataDirectory();

// The desktop's Platform, assembled in this one place: the GLib main queue and the wall
// clock, the bundle file, the defaults file under the XDG config folder, the libsoup HTTP
// client (a module loaded when first needed, http_client_module.h), the Linux network
// monitor, reachability test and device facts, the GTK system services, and the desktop
// permission services with the app's settings page (desktop_permissions.h). It also installs
// the GTK toolkit for the view layer. Call it on the thread that runs the GLib loop, once
// GTK is initialised.
// `bundleProblem`, when given, receives what is wrong with the bundle file if it gave no
// dictionary (posix::BundleRead), for a message that names the file.
std::shared_ptr<platform::Platform> makeDesktopPlatform(
    const DesktopPlatformOptions& options, std::optional<std::string>* bundleProblem = nullptr);

// The bundle file a platform made with these options reads.
std::string bundleFilePath(const DesktopPlatformOptions& options);

// The desktop system services of a platform made above.
GtkSystemServices* desktopSystemServices(const platform::Platform& platform);

// The HTTP client of a platform made above.
ModuleHttpClient* desktopHttpClient(const platform::Platform& platform);

}  // namespace veranto::gtk
