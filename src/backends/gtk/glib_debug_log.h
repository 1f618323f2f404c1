#pragma once

#include <glib.h>

#include <string>

#include "platform/debug_log.h"

namespace veranto::gtk {

// The desktop's log domain: G_MESSAGES_DEBUG=veranto shows the app's debug messages.
inline constexpr const char* kLogDomain = "veranto";

// printf-style g_debug under kLogDomain, for the backend's own messages (any thread).
#define VERANTO_DEBUG(...) g_log(::veranto::gtk::kLogDomain, G_LOG_LEVEL_DEBUG, __VA_ARGS__)

// The core's debug log as g_debug messages under kLogDomain, made only when GLib's default
// writer would show them (G_MESSAGES_DEBUG names the domain, or "all").
class GlibDebugLog final : public platform::DebugLog {
 public:
  bool enabled() const override {
    return !g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kLogDomain);
  }
  void write(const std::string& message) override { VERANTO_DEBUG("%s", message.c_str()); }
};

}  // namespace veranto::gtk
