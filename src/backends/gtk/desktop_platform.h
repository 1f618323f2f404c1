#pragma once

#include <memory>
#include <string>

#include "platform/info_dictionary.h"
#include "platform/platform.h"

namespace veranto::gtk {

class GtkSystemServices;

struct DesktopPlatformOptions {
  // The bundle file; empty: bundle.json in the app's data folder.
  std::string bundlePath;
};

// The app's data folder: $VERANTO_DATA_DIR when set, else the installed one
// (<datadir>/veranto) when it holds a bundle, else the build tree's.
std::string dataDirectory();

// Reads a bundle file: a JSON object whose strings, integers, numbers and Booleans become
// the information dictionary's values (anything else is left out). Null when the file is
// missing or is not a JSON object.
std::shared_ptr<const platform::InfoDictionary> loadBundleFile(const std::string& path);

// The desktop's Platform, assembled in this one place: GLib main queue and the wall clock,
// the bundle file, the defaults store, the HTTP client, the system services and the
// stand-ins of standin_services.h. Must be made on the thread that runs the GLib loop.
std::shared_ptr<platform::Platform> makeDesktopPlatform(const DesktopPlatformOptions& options);

// The desktop system services of a platform made above.
GtkSystemServices* desktopSystemServices(const platform::Platform& platform);

}  // namespace veranto::gtk
