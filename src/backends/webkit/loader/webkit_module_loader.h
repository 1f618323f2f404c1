#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/webkit/webkit_module.h"

namespace veranto::webkit {

// Loads libveranto_webkit.so at run time (g_module_open), so the desktop app starts
// without WebKit and brings it in once its first frame is up. Links GLib's gmodule only.
//
//   // src/main, after the splash's first frame (e.g. from a frame-clock "after-paint"):
//   auto module = WebKitModuleLoader::load(options, &error);
//   if (module) platform->makeWebView = [module] { return module->makeWebView(); };
//
// The module is loaded once per process and never unloaded; later calls return it
// (the options of the first successful call hold). Main thread only.
class WebKitModuleLoader {
 public:
  // Where the module is looked for, in order: $VERANTO_WEBKIT_MODULE, the build tree,
  // the installed library folder (<libdir>/veranto).
  static std::vector<std::string> candidatePaths();
  // The module, or null with `error` (when given) saying why not.
  static std::shared_ptr<WebKitModule> load(const WebKitModuleOptions& options,
                                            std::string* error = nullptr);
  // The module if load() has succeeded, else null.
  static std::shared_ptr<WebKitModule> loaded();
};

}  // namespace veranto::webkit
