#pragma once

#include <string>

#include "platform/platform.h"

namespace veranto::gtk {

// The web view lives in a module of its own (WebKitGTK and its ~170 libraries), loaded
// after the splash's first frame so that the app starts as fast as a bare GTK window.
// The module is a shared object in the module folder that exports
//
//   extern "C" void veranto_webkit_module_init(veranto::platform::Platform* platform);
//
// which fills in what it provides (platform->makeWebView). Its engines' views are GTK
// widgets (NativeWidget), which the renderer puts into the web view slot.
inline constexpr const char* kWebViewModuleFile = "libveranto_webkit.so";
inline constexpr const char* kWebViewModuleInit = "veranto_webkit_module_init";

// $VERANTO_MODULE_DIR when set (a build tree keeps both modules in <build>/lib/veranto),
// else the installed folder, <libdir>/veranto.
std::string webViewModuleDirectory();

// Loads the module once per process and lets it register with `platform`; false when the
// module is missing or unusable (the platform then has no web view). A background open
// still at work is waited for.
bool loadWebViewModule(platform::Platform& platform);

// Opens the module's file on a thread of its own, without initialising it: WebKit's ~170
// libraries map and relocate off the main thread, which stays asleep. Nothing when the
// module is open or opening.
void openWebViewModuleInBackground();
// Waits for a background open still at work (at shutdown: no thread outlives the app).
void waitForWebViewModule();

}  // namespace veranto::gtk
