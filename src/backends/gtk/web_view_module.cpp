#include "backends/gtk/web_view_module.h"

#include <gmodule.h>

#include "app/services/network_monitor.h"
#include "app/services/prefs.h"
#include "platform/key_value_store.h"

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
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    GModule* opened = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
    if (opened == nullptr) return false;
    gpointer symbol = nullptr;
    if (!g_module_symbol(opened, kWebViewModuleInit, &symbol) || symbol == nullptr) {
      g_module_close(opened);
      return false;
    }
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

bool splashHandsOverToStore(const platform::Platform& platform) {
  if (!platform.defaults) return false;
  const auto flag = [&](const char* key) {
    return platform.defaults->boolValue(key).value_or(false);
  };
  if (!flag(app::Prefs::kConsentGiven) || !flag(app::Prefs::kPermissionsDone)) return false;
  // The router's entry screen: the store when online (by the monitor or the synchronous
  // test) or once it has loaded before; else the offline screen, which has no web view. A
  // hidden view made for nothing would also leave WebKit's display-refresh thread behind,
  // which WebKit ends 30 s after its last frame, waking the idle screen's main thread.
  return flag(app::Prefs::kStoreLoaded) || app::NetworkMonitor::shared().isOnline() ||
         app::NetworkMonitor::isOnlineNow();
}

}  // namespace veranto::gtk
