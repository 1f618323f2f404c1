#include "backends/gtk/session_bus.h"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace veranto::gtk {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

bool skipped = false;

// GTK warns when it cannot have the session bus; after the empty address above that is the
// app's own doing (no bus is what it asked for), so that one warning is not passed on.
// Everything else goes to GLib's default writer as before.
GLogWriterOutput dropOwnBusWarning(GLogLevelFlags level, const GLogField* fields, gsize count,
                                   gpointer data) {
  if ((level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) != 0) {
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize i = 0; i < count; ++i) {
      if (fields[i].length >= 0) continue;  // the two wanted are NUL-terminated strings
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
        domain = static_cast<const char*>(fields[i].value);
      if (std::strcmp(fields[i].key, "MESSAGE") == 0)
        message = static_cast<const char*>(fields[i].value);
    }
    if (domain != nullptr && std::strcmp(domain, "Gtk") == 0 && message != nullptr &&
        g_str_has_prefix(message, "Unable to acquire session bus")) {
      return G_LOG_WRITER_HANDLED;
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

// /proc/self/status says "Threads:\t1" while no other thread runs.
bool onlyThread() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return false;
  char line[256];
  int threads = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
  }
  std::fclose(status);
  return threads == 1;
}

}  // namespace

bool sessionBusMayExist(const char* address, const std::string& runtimeDir, const char* display,
                        const char* path) {
  if (address != nullptr) return true;
  if (g_file_test((runtimeDir + "/bus").c_str(), G_FILE_TEST_EXISTS)) return true;
  // Without an X display GIO does not try dbus-launch (nor would it find a bus that way).
  if (display == nullptr || *display == '\0') return false;
  // Searched as a spawn searches PATH (empty entries are the current folder).
  gchar** folders = g_strsplit(path != nullptr ? path : "/bin:/usr/bin:.", ":", -1);
  bool found = false;
  for (gchar** folder = folders; *folder != nullptr && !found; ++folder) {
    gchar* launcher = g_build_filename(**folder ? *folder : ".", "dbus-launch", nullptr);
    found = g_file_test(launcher, G_FILE_TEST_IS_EXECUTABLE) &&
            !g_file_test(launcher, G_FILE_TEST_IS_DIR);
    g_free(launcher);
  }
  g_strfreev(folders);
  return found;
}

bool sessionBusMayExist() {
  return sessionBusMayExist(g_getenv(kAddressVariable), g_get_user_runtime_dir(),
                            g_getenv("DISPLAY"), g_getenv("PATH"));
}

bool skipSessionBusLookups() {
  // Without a display GIO fails at once by itself: nothing to save.
  const char* display = g_getenv("DISPLAY");
  if (skipped || display == nullptr || *display == '\0') return false;
  if (sessionBusMayExist() || !onlyThread()) return false;
  skipped = g_setenv(kAddressVariable, "", TRUE);
  if (skipped) g_log_set_writer_func(dropOwnBusWarning, nullptr, nullptr);
  return skipped;
}

}  // namespace veranto::gtk
