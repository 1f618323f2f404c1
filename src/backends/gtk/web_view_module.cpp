#include "backends/gtk/web_view_module.h"

#include <gmodule.h>

#include <cstdio>
#include <string>
#include <utility>

#include "backends/gtk/glib_debug_log.h"

#ifndef VERANTO_INSTALL_MODULEDIR
#define VERANTO_INSTALL_MODULEDIR "/usr/lib/veranto"
#endif

namespace veranto::gtk {

std::string webViewModuleDirectory() {
  if (const char* overridden = g_getenv("VERANTO_MODULE_DIR"); overridden && *overridden) {
    return overridden;
  }
  return VERANTO_INSTALL_MODULEDIR;
}

namespace {
using Init = void (*)(platform::Platform*);
GModule* module = nullptr;  // kept for the life of the process
Init init = nullptr;
GThread* opener = nullptr;  // a background open not yet joined

// The module file opened, or why it could not be (the loader's own words).
struct Opened {
  GModule* module = nullptr;
  Init init = nullptr;
  std::string problem;
};

Opened openModuleFile() {
  const std::string path = webViewModuleDirectory() + "/" + kWebViewModuleFile;
  Opened opened;
  GModule* file = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (file == nullptr) {
    opened.problem = "cannot load the web view module " + path + ": " + g_module_error();
    return opened;
  }
  gpointer symbol = nullptr;
  if (!g_module_symbol(file, kWebViewModuleInit, &symbol) || symbol == nullptr) {
    opened.problem = "the web view module " + path + " has no " + kWebViewModuleInit;
    g_module_close(file);
    return opened;
  }
  VERANTO_DEBUG("loaded the web view module %s", path.c_str());
  g_module_make_resident(file);
  opened.module = file;
  opened.init = reinterpret_cast<Init>(symbol);
  return opened;
}

// Without the module the store screen has no web view: the one message a user may need to
// pass on, so it goes to stderr, as soon as it is known.
void tell(const Opened& opened) {
  std::fprintf(stderr, "veranto: %s\n", opened.problem.c_str());
}

// Takes a background open's result, waiting for it while it runs; false when it failed or
// none ran.
bool joinOpener() {
  if (opener == nullptr) return false;
  auto* opened = static_cast<Opened*>(g_thread_join(std::exchange(opener, nullptr)));
  const bool ok = opened->module != nullptr;
  if (ok) {
    module = opened->module;
    init = opened->init;
  }
  delete opened;
  return ok;
}
}  // namespace

void openWebViewModuleInBackground() {
  if (module != nullptr || opener != nullptr) return;
  opener = g_thread_new(
      "webkit-module",
      [](gpointer) -> gpointer {
        auto* opened = new Opened(openModuleFile());
        if (opened->module == nullptr) tell(*opened);
        return opened;
      },
      nullptr);
}

void waitForWebViewModule() {
  joinOpener();
}

bool loadWebViewModule(platform::Platform& platform) {
  if (module == nullptr) {
    const bool opened = opener != nullptr;
    if (opened && !joinOpener()) return false;
    if (!opened) {
      Opened file = openModuleFile();
      if (file.module == nullptr) {
        tell(file);
        return false;
      }
      module = file.module;
      init = file.init;
    }
  }
  init(&platform);
  return true;
}

}  // namespace veranto::gtk
