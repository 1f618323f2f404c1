#include "backends/gtk/web_view_module.h"

#include <gmodule.h>

#include <cstdio>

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
using Entry = void (*)();
GModule* module = nullptr;  // kept for the life of the process
Entry prewarmEntry = nullptr;
Entry dropPrewarmEntry = nullptr;

Entry optionalEntry(GModule* opened, const char* name) {
  gpointer symbol = nullptr;
  if (!g_module_symbol(opened, name, &symbol)) return nullptr;
  return reinterpret_cast<Entry>(symbol);
}
}  // namespace

bool loadWebViewModule(platform::Platform& platform) {
  using Init = void (*)(platform::Platform*);
  static Init init = nullptr;
  if (module == nullptr) {
    const std::string path = webViewModuleDirectory() + "/" + kWebViewModuleFile;
    // Without it the store screen has no web view: the one message a user may need to
    // pass on, so it goes to stderr with the loader's own words.
    GModule* opened = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
    if (opened == nullptr) {
      std::fprintf(stderr, "veranto: cannot load the web view module %s: %s\n", path.c_str(),
                   g_module_error());
      return false;
    }
    gpointer symbol = nullptr;
    if (!g_module_symbol(opened, kWebViewModuleInit, &symbol) || symbol == nullptr) {
      std::fprintf(stderr, "veranto: the web view module %s has no %s\n", path.c_str(),
                   kWebViewModuleInit);
      g_module_close(opened);
      return false;
    }
    VERANTO_DEBUG("loaded the web view module %s", path.c_str());
    module = opened;
    g_module_make_resident(module);
    init = reinterpret_cast<Init>(symbol);
    prewarmEntry = optionalEntry(opened, kWebViewModulePrewarm);
    dropPrewarmEntry = optionalEntry(opened, kWebViewModuleDropPrewarm);
  }
  init(&platform);
  return true;
}

void prewarmWebViewModule() {
  if (prewarmEntry != nullptr) prewarmEntry();
}

void dropWebViewModulePrewarm() {
  if (dropPrewarmEntry != nullptr) dropPrewarmEntry();
}

}  // namespace veranto::gtk
